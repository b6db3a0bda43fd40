#pragma once
// The program's files: its folder (the executable's own unless told another), the resources
// folder inside it, and the pictures of that resources folder, each loaded once by name and kept
// (or until forgotten).
//
// The program makes one at start-up and hands it to what reads its files: the battlefield, the
// main window with its map, the dialogs, the headless run. Whoever keeps it beyond a call holds a
// std::shared_ptr (the battlefield, the map, the window: they go in no fixed order); a modal
// window or a function borrows a reference from its caller for as long as it runs. A test makes
// one over a folder of its own instead of pointing the program elsewhere.
//
// Threads: the picture calls are safe from any thread; two threads may read different pictures
// at once. The folder never changes after construction.

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <future>
#include <mutex>
#include <vector>

class GameFiles {
public:
    // The executable's folder.
    GameFiles();
    // A folder of the caller's own (trailing separators dropped); an empty path means the
    // executable's folder.
    explicit GameFiles(const QString& folder);
    // Waits for the pictures still being read ahead.
    ~GameFiles();
    GameFiles(const GameFiles&) = delete;
    GameFiles& operator=(const GameFiles&) = delete;

    // The folder of the running executable, without a trailing separator (the current folder
    // when there is no Qt application object).
    static QString ExecutableFolder();

    // The folder, without a trailing separator.
    const QString& Folder() const { return m_folder; }
    // Folder() + "/resources".
    const QString& ResourcesFolder() const { return m_resources; }
    // The path of a file of the resources folder.
    QString ResourcePath(const QString& fileName) const;

    // A picture of the resources folder; a null QImage when the file is missing or unreadable.
    QImage LoadPicture(const QString& fileName);
    // The picture in ARGB32 with the mask's grey as transparency (ApplyMask); opaque without the
    // mask, null without the picture.
    QImage LoadPictureWithMask(const QString& fileName, const QString& maskName);
    // Starts reading the pictures not loaded yet, one after another on a thread of their own, and
    // returns at once: a later LoadPicture of one of them waits for its reading instead of reading
    // the file again.
    void PreloadPictures(const QStringList& fileNames);
    // Waits until the pictures read ahead are read. The application calls it as it closes: Qt's
    // picture readers must not outlive Qt's application object.
    void FinishReadingAhead();
    // Lets go of the cache's copy of a picture no longer needed, and of the masked pictures made
    // with it (a later load reads the file again); copies already handed out stay valid.
    void ForgetPicture(const QString& fileName);

private:
    // A picture being read or read: whoever asks while it is being read waits for that reading
    // instead of reading the file again.
    using PendingPicture = std::shared_future<QImage>;
    struct Reading;

    PendingPicture FindOrTakeOn(const QString& path, std::vector<Reading>& readings);
    QImage Load(const QString& path);

    QString m_folder;
    QString m_resources;

    std::mutex m_cacheMutex;
    QHash<QString, PendingPicture> m_pictures; // by full path; missing pictures are kept as null images
    QHash<QString, QImage> m_masked;           // by full path of the picture, a tab, full path of the mask
    std::vector<std::future<void>> m_readers;  // the threads reading ahead, joined before the cache goes
};

// The picture in ARGB32 with the mask's grey as transparency: black opaque, white transparent,
// grey g gives alpha 255 - g. Without the mask the picture is opaque.
QImage ApplyMask(const QImage& picture, const QImage& mask);
bool FileExists(const QString& path);
