#pragma once
// The sounds of the battle. A clsSound plays the sound of one kind: each run starts one file of
// its kind, chosen at random where the kind has several, and lasts as long as that file. The
// sounds are played on the user-interface thread: a run is not a thread that sits waiting for
// the sound, it is the stretch of time the file takes, measured against the file's own length.
//
// Kinds: 1 musketry, 2 cheers, 3 cannons, 4 infantry marching, 5 cavalry marching, 6 the
// opening drums of the splash screen.

#include "foundation/EffectsClock.h"

#include <QString>
#include <cstdint>
#include <memory>

class GameFiles;

// Where the sound files are played. User-interface thread only.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Starts the file of the resources folder playing once and answers its length in
    // milliseconds, or -1 when it cannot be played. A file that failed once is not tried again.
    virtual int64_t Play(const QString& fileName) = 0;
};

// The length of a PCM WAV file in milliseconds, read from its header; -1 when the file is
// missing or is not a WAV file.
int64_t WavLengthMs(const QString& path);

// An output for the WAV files of a resources folder: one QSoundEffect per file, loaded at its
// first play and kept. Silent (lengths only, nothing heard) when `audible` is false.
std::shared_ptr<SoundOutput> MakeWavSoundOutput(const QString& resourcesFolder, bool audible);

// The game's output for the files' sounds: audible when the machine has an audio output, silent
// otherwise. The program makes one (Application) and shares it between the greeting and the
// window's battle effects, so that each file has one sound object.
// Its sound objects go with the output, at the latest with the application object.
// User-interface thread only.
std::shared_ptr<SoundOutput> GameSoundOutput(const GameFiles& files);

class RandomSource;

class clsSound {
public:
    // random: draws the file of a kind with a choice of files; a source of the effects' own seed
    // when not given.
    explicit clsSound(std::shared_ptr<SoundOutput> output, MillisecondClock clock = SteadyMilliseconds,
                      std::shared_ptr<RandomSource> random = nullptr);

    int32_t Type() const { return m_nType; }
    void SetType(int32_t type) { m_nType = type; }
    // Milliseconds the current (or last) run has played, in steps of 5.
    int32_t TimeInMSPlaying() const;
    // The number of the file the last finished run played (1 to 3), 0 before any; runs of kinds
    // without a choice of files (cheers, drums) leave it alone.
    int32_t LastPlayed() const;

    // Starts a run: writes "Play sound #<kind>" to the debug log and starts a file of the kind.
    // Does nothing while a run is going on.
    void Run();
    // Ends the run at once. The file it started is not stopped: it plays to its end.
    void Kill();
    // Whether a run is going on: it was started, not killed, and its file has not yet ended. A
    // file that could not be played ends its run at once.
    bool IsRunning() const;

private:
    void EventRun();
    void PlayKind();
    // A run whose file has ended is closed: its time and its file number are kept.
    void Settle();
    bool RunHasEnded() const;
    int64_t Elapsed() const;

    std::shared_ptr<SoundOutput> m_output;
    MillisecondClock m_clock;
    std::shared_ptr<RandomSource> m_random;

    int32_t m_nType = 0;
    int32_t m_nTimeInMSPlaying = 0; // of the last run, once it has ended or was killed
    int32_t m_nLastPlayed = 0;

    bool m_bRunning = false; // a run was started and has not been closed
    int64_t m_runStart = 0;
    int64_t m_runLength = 0; // the length of the run's file; 0 when none played
    int32_t m_nDrawn = 0;    // the run's file number; 0 when none was drawn or the file failed
};
