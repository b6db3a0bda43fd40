-- Tables of game.data: the scenario (read only), the settings and the saved games.

-- One row per unit of either side.
CREATE TABLE InitialUnits (ID integer PRIMARY KEY, GeoEntityID integer, Type integer, Echelon integer,
  CCC real, Aggression real, CommanderName text, Name text, Men integer, ArtilleryPieces integer,
  ParentUnitID integer, SensorRange real, Speed real);

-- When and where each unit enters the battle ("YYYY-MM-DD HH:MM:SS", degrees).
CREATE TABLE Appearance (ID integer, Date text, Longitude real, Latitude real, Heading integer);

-- Scripted orders for the side the player does not command. A latitude of -1 is no move point.
CREATE TABLE Orders (Date text, Echelon text, CommanderName text, ID integer,
  Move1Latitude real, Move1Longitude real, Move2Latitude real, Move2Longitude real,
  Move3Latitude real, Move3Longitude real, Move4Latitude real, Move4Longitude real,
  Heading integer, Range real, Engage integer, Retreat integer);

-- The commanders' portraits, looked up by display name in row order.
CREATE TABLE Portraits (CommanderName text, PortraitFile text);

-- Settings: one row each (the main window's row is written when the window is first resized).
CREATE TABLE MainWindow (left integer, top integer, width integer, height integer);
CREATE TABLE GeneralPreferences (promptbeforeexit integer, showsplashscreen integer);

-- Saved games.
CREATE TABLE SavedGames (SaveID integer PRIMARY KEY,Year integer, Month integer, Day integer, Hour integer, Minute integer, Second integer, SideToPlay integer);
CREATE TABLE SavedUnits (SaveID integer, Latitude real, Longitude real, X integer, Y integer,
  AimpointSet integer, Visible integer, Aggression real, ArtilleryLoadingSeconds real, CCC real,
  Dead integer, Fatigue real, Operability real, SensorRange real, Speed real, SpeedPercentage real,
  Supply real, WaypointTotalTime real, WeaponRange real, ArtilleryPieces integer,
  ArtilleryRounds integer, InfantryCavalryRounds integer, GeoEntityID integer, Heading integer,
  ID integer, Men integer, Orders integer, ParentUnitID integer, Posture integer,
  RetreatCount integer, ROE integer, ShellType integer, Type integer, AimpointLatitude real,
  AimpointLongitude real, CommanderName text, EchelonName text, Name text);
CREATE TABLE SavedWaypoints (SaveID integer, ID integer, OriginLatitude real, OriginLongitude real,
  DestinationLatitude real, DestinationLongitude real, TerrainFactor real);
CREATE TABLE SavedRetreatPlans (SaveID integer, ID integer, Movement integer, RetreatReason integer,
  RetreatPointLatitude real, RetreatPointLongitude real);
CREATE TABLE SavedRetreatPlanWaypoints (SaveID integer, ID integer, OriginLatitude real,
  OriginLongitude real, DestinationLatitude real, DestinationLongitude real, TerrainFactor real);
CREATE TABLE SavedOrders (SaveID integer, ID integer, Date text, Echelon text, CommanderName text,
  Move1Latitude real, Move1Longitude real, Move2Latitude real, Move2Longitude real,
  Move3Latitude real, Move3Longitude real, Move4Latitude real, Move4Longitude real,
  Heading integer, Range real, Engage integer, Retreat integer);
-- The restore reads a save's units, then each unit's legs, retreat plan and order.
CREATE INDEX SavedUnitsBySave ON SavedUnits (SaveID);
CREATE INDEX SavedWaypointsBySaveAndUnit ON SavedWaypoints (SaveID, ID);
CREATE INDEX SavedRetreatPlansBySaveAndUnit ON SavedRetreatPlans (SaveID, ID);
CREATE INDEX SavedRetreatPlanWaypointsBySaveAndUnit ON SavedRetreatPlanWaypoints (SaveID, ID);
CREATE INDEX SavedOrdersBySaveAndUnit ON SavedOrders (SaveID, ID);
