#include "foundation/clsSound.h"

#include "foundation/modLog.h"
#include "platform/GameFiles.h"
#include "platform/Random.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#include <algorithm>
#include <limits>

namespace {

// The files of each kind. A kind with a choice of files names them by a stem, a number from 1 to
// the number of choices and ".wav"; the others name their one file.
struct KindSound {
    int32_t kind;
    const char* file;
    int32_t choices;
};
constexpr KindSound KindSounds[] = {
    {1, "musketry", 3},         {2, "cheers1.wav", 0},         {3, "cannon", 2},
    {4, "infantrymarching", 3}, {5, "cavalrymarching", 2}, {6, "drums_opening.wav", 0},
};

// The time a sound has played, counted in the 5 ms steps the game measures it by.
int32_t InSteps(int64_t milliseconds)
{
    const int64_t steps = std::clamp<int64_t>(milliseconds, 0, std::numeric_limits<int32_t>::max()) / 5 * 5;
    return static_cast<int32_t>(steps);
}

uint32_t LittleEndian(const QByteArray& bytes, int at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    }
    return value;
}

class WavSoundOutput : public SoundOutput {
public:
    WavSoundOutput(const QString& resourcesFolder, bool audible) : m_folder(resourcesFolder)
    {
        // The sound objects belong to the application, so that none outlives it.
        if (audible && QCoreApplication::instance()) {
            m_holder = new QObject(QCoreApplication::instance());
        }
    }
    ~WavSoundOutput() override { delete m_holder.data(); }

    int64_t Play(const QString& fileName) override
    {
        const QString path = m_folder + QLatin1Char('/') + fileName;
        auto found = m_files.find(path);
        if (found == m_files.end()) {
            File file;
            file.lengthMs = WavLengthMs(path);
            if (file.lengthMs >= 0 && m_holder) {
                file.effect = new QSoundEffect(m_holder.data());
                file.effect->setSource(QUrl::fromLocalFile(path));
            }
            found = m_files.insert(path, file);
        }
        File& file = *found;
        if (file.lengthMs < 0) {
            return -1;
        }
        if (file.effect) {
            if (file.effect->status() == QSoundEffect::Error) {
                file.lengthMs = -1;
                return -1;
            }
            file.effect->play();
        }
        return file.lengthMs;
    }

private:
    struct File {
        int64_t lengthMs = -1;
        QPointer<QSoundEffect> effect;
    };
    QString m_folder;
    QPointer<QObject> m_holder;
    QHash<QString, File> m_files; // by full path
};

} // namespace

int64_t WavLengthMs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray riff = file.read(12);
    if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") {
        return -1;
    }
    uint32_t bytesPerSecond = 0;
    while (true) {
        const QByteArray header = file.read(8);
        if (header.size() != 8) {
            return -1;
        }
        const QByteArray id = header.left(4);
        const qint64 size = LittleEndian(header, 4, 4);
        if (id == "fmt ") {
            if (size < 16) {
                return -1;
            }
            const QByteArray format = file.read(16);
            if (format.size() != 16) {
                return -1;
            }
            bytesPerSecond = LittleEndian(format, 8, 4);
            if (!file.seek(file.pos() + size - 16 + (size & 1))) {
                return -1;
            }
        } else if (id == "data") {
            if (bytesPerSecond == 0) {
                return -1;
            }
            // A file cut short plays only the samples it has.
            const qint64 available = std::min(size, file.size() - file.pos());
            return available * 1000 / bytesPerSecond;
        } else if (!file.seek(file.pos() + size + (size & 1))) {
            return -1;
        }
    }
}

std::shared_ptr<SoundOutput> MakeWavSoundOutput(const QString& resourcesFolder, bool audible)
{
    return std::make_shared<WavSoundOutput>(resourcesFolder, audible);
}

std::shared_ptr<SoundOutput> GameSoundOutput(const GameFiles& files)
{
    // Without an audio output (a server, a test run) a sound object would report itself playing
    // for ever: the silent output keeps the timing and plays nothing.
    return MakeWavSoundOutput(files.ResourcesFolder(), !QMediaDevices::audioOutputs().isEmpty());
}

// --- clsSound ----------------------------------------------------------------------------------------

clsSound::clsSound(std::shared_ptr<SoundOutput> output, MillisecondClock clock,
                   std::shared_ptr<RandomSource> random)
    : m_output(std::move(output)), m_clock(std::move(clock)),
      m_random(random ? std::move(random) : std::make_shared<RandomSource>(EffectsSeed))
{
}

int64_t clsSound::Elapsed() const
{
    return m_clock() - m_runStart;
}

bool clsSound::RunHasEnded() const
{
    return Elapsed() >= m_runLength;
}

bool clsSound::IsRunning() const
{
    return m_bRunning && !RunHasEnded();
}

int32_t clsSound::TimeInMSPlaying() const
{
    if (m_bRunning) {
        return InSteps(std::min(Elapsed(), m_runLength));
    }
    return m_nTimeInMSPlaying;
}

int32_t clsSound::LastPlayed() const
{
    if (m_bRunning && RunHasEnded() && m_nDrawn != 0) {
        return m_nDrawn;
    }
    return m_nLastPlayed;
}

void clsSound::Settle()
{
    if (m_bRunning && RunHasEnded()) {
        m_nTimeInMSPlaying = InSteps(m_runLength);
        if (m_nDrawn != 0) {
            m_nLastPlayed = m_nDrawn;
        }
        m_bRunning = false;
    }
}

void clsSound::Run()
{
    Settle();
    if (m_bRunning) {
        return;
    }
    EventRun();
}

void clsSound::Kill()
{
    Settle();
    if (m_bRunning) {
        // A killed run keeps the time it had played and never records its file.
        m_nTimeInMSPlaying = InSteps(Elapsed());
        m_bRunning = false;
    }
}

void clsSound::EventRun()
{
    try {
        modLog::Log("Play sound #" + std::to_string(m_nType));
        m_nTimeInMSPlaying = 0;
        m_runStart = m_clock();
        m_runLength = 0;
        m_nDrawn = 0;
        m_bRunning = true;
        PlayKind();
    } catch (...) {
        m_bRunning = false;
        modLog::Log("Exception, clsSound, Run()");
    }
}

void clsSound::PlayKind()
{
    const auto sound = std::find_if(std::begin(KindSounds), std::end(KindSounds),
                                    [this](const KindSound& s) { return s.kind == m_nType; });
    if (sound == std::end(KindSounds)) {
        return;
    }
    int32_t drawn = 0;
    QString fileName = QString::fromLatin1(sound->file);
    if (sound->choices > 0) {
        drawn = m_random->Range(1, sound->choices);
        fileName += QString::number(drawn) + QStringLiteral(".wav");
    }
    // A file that cannot be played ends the run at once, silently.
    const int64_t length = m_output->Play(fileName);
    if (length >= 0) {
        m_runLength = length;
        m_nDrawn = drawn;
    }
}
