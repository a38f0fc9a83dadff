// The one read path and the one save path of every file the program keeps: nothing but a regular
// file of a sane size is read, and a save that fails leaves the old file as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "platform/regular_file_qt.h"
#include "support/full_disk.h"
#include "support/hang_watchdog.h"

namespace {

// Returns the marker text when the file cannot be opened, so a missing file never compares equal
// to expected content.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

void put_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The system's message for an errno code, which is what the save path is expected to put into why.
QString system_text(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

TEST(RegularFile, ReadsNothingButARegularFileOfASaneSize) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe");
    // Nothing opens this pipe for writing, so a plain open for reading would wait forever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString zero_link = dir.filePath("zero");
    // A link to /dev/zero, a device that never ends, reached through a name that looks like a
    // file.
    ASSERT_TRUE(QFile::link("/dev/zero", zero_link));
    // Sparse: as large as the file that stalled the program, without writing 100 MB.
    const QString huge = dir.filePath("huge");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize makes a sparse 100 MiB file, which the default size limit rejects.
        ASSERT_TRUE(f.resize(100 * 1024 * 1024));
    }
    const QString at_limit = dir.filePath("at_limit");
    // 64 bytes: a limit of 63 rejects it and a limit of 64 accepts it, so the limit is the largest
    // size allowed.
    put_file(at_limit, QByteArray(64, 'x'));

    const struct {
        const char* what;
        QString path;
        qint64 limit;
        regular_file_status_t expected;
    } cases[] = {
        {"a folder", dir.path(), regular_file_size_limit, regular_file_status_t::not_regular},
        {"a pipe no program writes to", pipe, regular_file_size_limit,
         regular_file_status_t::not_regular},
        {"a link to an endless device", zero_link, regular_file_size_limit,
         regular_file_status_t::not_regular},
        {"a 100 MB file", huge, regular_file_size_limit, regular_file_status_t::too_large},
        {"one byte over a limit", at_limit, 63, regular_file_status_t::too_large},
        {"exactly at a limit", at_limit, 64, regular_file_status_t::ok},
        {"nothing at all", dir.filePath("missing"), regular_file_size_limit,
         regular_file_status_t::missing},
    };
    hang_watchdog_t watchdog("reading what is not a regular file of a sane size",
                             std::chrono::seconds(20));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Preset so each failed read can be shown to leave the output as it was and to give a
        // reason.
        QByteArray bytes("untouched");
        QString why;
        EXPECT_EQ(read_regular_file(c.path, bytes, &why, c.limit), c.expected);
        if (c.expected == regular_file_status_t::ok) {
            EXPECT_EQ(bytes, QByteArray(64, 'x'));
        } else {
            EXPECT_EQ(bytes, QByteArray("untouched"));
            EXPECT_FALSE(why.isEmpty());
        }
    }
}

TEST(RegularFile, ASystemFileThatTellsNoSizeIsReadUpToTheLimit) {
    // Files under /proc are regular but say they are empty; what they hold still counts.
    QByteArray bytes;
    ASSERT_EQ(read_regular_file("/proc/self/status", bytes), regular_file_status_t::ok);
    EXPECT_TRUE(bytes.contains("Pid:"));
    // Eight bytes cannot hold the file's first line, so the bytes actually read count against the
    // limit, not the size the file reports.
    EXPECT_EQ(read_regular_file("/proc/self/status", bytes, nullptr, 8),
              regular_file_status_t::too_large);
}

TEST(RegularFile, ASaveReplacesTheFileKeepingItsPermissionsAndItsLink) {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    put_file(file, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    const QString link = dir.filePath("link.ini");
    ASSERT_TRUE(QFile::link(file, link));

    // Saved through the link: the file it points at gets the new bytes, and the link stays a link.
    ASSERT_EQ(save_regular_file(link, "new"), save_file_status_t::ok);
    EXPECT_EQ(file_bytes(file), QByteArray("new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The replacement keeps the 0600 permission bits the old file had.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // System also lists special entries, so exactly these two names means nothing else, such as a
    // temporary file, was left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System),
              QStringList({"link.ini", "settings.ini"}));
}

TEST(RegularFile, ASaveThatCannotBeWrittenWholeLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("app.ini");
    const QByteArray old = "[Main Form]\n; the installer's own comment\nWidth=800\n";
    put_file(file, old);
    QString why;
    save_file_status_t status;
    {
        full_disk_t full;
        // status is kept outside the braces so the full disk condition ends before the old file is
        // read back.
        status = save_regular_file(file, QByteArray(4096, 'n'), &why);
    }
    EXPECT_EQ(status, save_file_status_t::write_failed);
    EXPECT_EQ(why, system_text(EFBIG));
    EXPECT_EQ(file_bytes(file), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList("app.ini"));  // no leftovers
}

// A tmpfs that is really full, where the test may mount one (only the superuser may).
class small_tmpfs_t {
  public:
    // Mounts a 64 KiB tmpfs over the folder, without set-user-id programs or device files;
    // mounted_ records whether the mount worked.
    explicit small_tmpfs_t(const QString& folder) : folder_(QFile::encodeName(folder)) {
        mounted_ =
            ::mount("tmpfs", folder_.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
    }
    ~small_tmpfs_t() {
        // MNT_DETACH detaches the mount even if files under it are still open.
        if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
    }
    // Not copyable, so only one object ever unmounts the folder.
    small_tmpfs_t(const small_tmpfs_t&) = delete;
    small_tmpfs_t& operator=(const small_tmpfs_t&) = delete;
    bool mounted() const { return mounted_; }

  private:
    QByteArray folder_;
    bool mounted_ = false;
};

TEST(RegularFile, ASaveOnAFullDiskLeavesTheOldFile) {
    QTemporaryDir dir;
    const small_tmpfs_t disk(dir.path());
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    const QString file = dir.filePath("car.ecu");
    const QByteArray old(463, '\x5a');
    put_file(file, old);
    {
        // Fill what is left of the disk.
        QFile filler(dir.filePath("filler"));
        // Unbuffered makes each write reach the file system, so the loop stops at the first write
        // the full tmpfs cuts short.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    QString why;
    // The new content is the same size as the old, so the save fails only because it needs space
    // beside the old file.
    EXPECT_EQ(save_regular_file(file, QByteArray(463, '\x11'), &why),
              save_file_status_t::write_failed);
    EXPECT_EQ(why, system_text(ENOSPC));
    EXPECT_EQ(file_bytes(file), old);
    // The filler stays, and no temporary file is left beside the two.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"car.ecu", "filler"}));
}

TEST(RegularFile, NeverSavesOverWhatIsNoFileOfTheProgram) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.ecu");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    hang_watchdog_t watchdog("saving over a named pipe", std::chrono::seconds(20));
    // Even /dev/null, which takes any write, is refused as not regular.
    const struct {
        const char* what;
        QString path;
        save_file_status_t expected;
    } cases[] = {
        {"a folder", dir.path(), save_file_status_t::not_regular},
        {"a pipe", pipe, save_file_status_t::not_regular},
        {"a device", "/dev/null", save_file_status_t::not_regular},
        {"a missing folder", dir.filePath("no/such.ini"), save_file_status_t::cannot_create},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        EXPECT_EQ(save_regular_file(c.path, "x", &why), c.expected);
        EXPECT_FALSE(why.isEmpty());
    }
    // The pipe is still a pipe: no regular file took its name.
    EXPECT_FALSE(QFileInfo(pipe).isFile());
    // No temporary file was left for any of the refused saves.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System), QStringList("pipe.ecu"));
}

// Converts with the file name encoding, for the overload that takes standard paths and strings.
std::filesystem::path native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Runs step in a child process under a file-size limit of `room` bytes, with the signal that the
// limit raises at its default, which ends a process; returns how the child ended.
int status_under_file_size_limit(rlim_t room, const std::function<bool()>& step) {
    // Flushed so output buffered before the fork is not written a second time by the child.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    // In the child, SIGXFSZ goes back to its default action: if the save lets the limit's signal
    // through, the child dies by it and the parent sees WIFSIGNALED.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit changes; the hard limit read by getrlimit is written back unchanged.
        limit.rlim_cur = room;
        // Exit code 2 marks a limit that could not be set, apart from 1 for a save that did not
        // fail as expected.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
        ::_exit(step() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST(RegularFile, AFileSizeLimitFailsTheSaveInsteadOfEndingTheProgram) {
    QTemporaryDir dir;
    const QString file = dir.filePath("app.ini");
    const QByteArray old = "[Main Form]\nWidth=800\n";
    put_file(file, old);
    // 4096 bytes cannot fit in 16 bytes of room, so a write must hit the limit.
    const int status = status_under_file_size_limit(16, [&] {
        std::string why;
        return save_regular_file(native(file), std::string(4096, 'n'), &why) ==
                   save_file_status_t::write_failed &&
               why == std::strerror(EFBIG);
    });
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    // Exit code 0 means step saw write_failed with the EFBIG text.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail with " << std::strerror(EFBIG);
    EXPECT_EQ(file_bytes(file), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList("app.ini"));
}

// A process that has ended: its id names no process any more.
pid_t ended_process() {
    // The child exits at once and is reaped, so the returned id names no live process.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A process that lives until the test ends.
class live_process_t {
  public:
    live_process_t() : pid_(::fork()) {
        // The child waits for signals forever; only the destructor's SIGKILL ends it, and waitpid
        // reaps it.
        if (pid_ == 0) {
            for (;;) ::pause();
        }
    }
    ~live_process_t() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // Not copyable, so each child is killed and reaped once.
    live_process_t(const live_process_t&) = delete;
    live_process_t& operator=(const live_process_t&) = delete;
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_;
};

TEST(RegularFile, ASaveRemovesOnlyTheTemporaryFilesOfThatFileLeftByEndedProcesses) {
    QTemporaryDir dir;
    const live_process_t running;
    const QString gone = QString::number(ended_process());
    const QString gone_too = QString::number(ended_process());
    // Two distinct ended ids: one names a stale file, the other a folder.
    ASSERT_NE(gone, gone_too);
    const QString live = QString::number(running.pid());
    put_file(dir.filePath("car.ecu"), "old");
    // Temporary names are the file name, .tmp and a process id; only a regular file of that form
    // whose process has ended is removed.
    const QStringList stale = {"car.ecu.tmp" + gone};
    const QStringList kept = {
        "car.ecu.tmp" + live,         // a save still running in another process
        "other.ecu.tmp" + gone,       // another file's
        "car.ecu.tmp" + gone + ".1",  // not a name the save path gives
        "car.ecu.tmp",                // without a process id
        "car.ecu.tmp0" + gone,        // lookalikes of the ended process's name
        "car.ecu.tmp+" + gone,
        "car.ecu.tmp-" + gone,
        "car.ecu.tmp " + gone,
        "car.ecu.tmp0",
        "car.ecu.tmpx" + gone,
        "car.ec.tmp" + gone,
    };
    for (const QString& name : stale + kept) put_file(dir.filePath(name), "left over");
    // A folder and a link of such a name are none of the save path's files.
    ASSERT_TRUE(QDir(dir.path()).mkdir("car.ecu.tmp" + gone_too));
    // A third ended id, given to a link that points at another file's temporary.
    const QString linked_name = "car.ecu.tmp" + QString::number(ended_process());
    ASSERT_TRUE(QFile::link(dir.filePath("other.ecu.tmp" + gone), dir.filePath(linked_name)));

    std::string why;
    ASSERT_EQ(save_regular_file(native(dir.filePath("car.ecu")), "new", &why),
              save_file_status_t::ok)
        << why;
    EXPECT_EQ(file_bytes(dir.filePath("car.ecu")), QByteArray("new"));
    // Everything but the one stale file remains, including the folder and the link that carry
    // ended processes' temporary names.
    QStringList expected = kept + QStringList{"car.ecu", "car.ecu.tmp" + gone_too, linked_name};
    expected.sort();
    const QStringList left =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // Joined into one string so a failure prints both listings whole.
    EXPECT_EQ(left.join(' ').toStdString(), expected.join(' ').toStdString());
}

}  // namespace
