-- Ask before quitting and show the splash screen.
INSERT INTO GeneralPreferences VALUES (1, 1);
