#pragma once

#include <QProcess>
#include <QString>

#include <cstring>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

// While it lives, file modes bind the calling thread (and the threads it starts meanwhile) as
// they bind any user: for root, the overrides of read, write and search permission are taken
// out of the thread's effective capabilities and put back at the end. So a test of a folder of
// mode 0300 runs as root too. active() is false where the system refuses the change.
class FileModesApply
{
public:
    FileModesApply()
    {
        if (::geteuid() != 0) {
            ok = true;
            return;
        }
        header.version = _LINUX_CAPABILITY_VERSION_3;
        header.pid = 0;
        if (::syscall(SYS_capget, &header, saved) != 0)
            return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, saved, sizeof reduced);
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ok = dropped = ::syscall(SYS_capset, &header, reduced) == 0;
    }
    ~FileModesApply()
    {
        if (dropped)
            ::syscall(SYS_capset, &header, saved);
    }
    FileModesApply(const FileModesApply &) = delete;
    FileModesApply &operator=(const FileModesApply &) = delete;

    bool active() const { return ok; }

private:
    __user_cap_header_struct header{};
    __user_cap_data_struct saved[2]{};
    bool ok = false;
    bool dropped = false;
};

// Sets or clears the immutable flag of a file: it can then be neither replaced nor removed, by
// root too. False where the file system or the process cannot.
inline bool setImmutable(const QString &path, bool on)
{
    return QProcess::execute(QStringLiteral("chattr"),
                             {on ? QStringLiteral("+i") : QStringLiteral("-i"), path}) == 0;
}

} // namespace testsupport
