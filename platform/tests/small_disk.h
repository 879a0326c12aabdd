// A disk that fills up: a tmpfs of a few KiB mounted on a folder for the length of a test, for
// the saves that meet a full disk. Mounting needs root; where it is refused the test is skipped.
#pragma once
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

class SmallDisk {
public:
    SmallDisk(const std::string& folder, int kibibytes) : mFolder(folder) {
        const std::string options = "size=" + std::to_string(kibibytes) + "k";
        mMounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mMounted)
            mWhy = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mMounted)
            umount2(mFolder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool IsMounted() const { return mMounted; }
    const std::string& Why() const { return mWhy; }

private:
    std::string mFolder;
    bool mMounted = false;
    std::string mWhy;
};

// Mounts a small disk on the folder, or skips the test when this system does not allow it.
#define TW_SMALL_DISK(name, folder, kibibytes)                                                \
    SmallDisk name(folder, kibibytes);                                                        \
    if (!name.IsMounted())                                                                    \
        GTEST_SKIP() << "no small disk can be mounted here (" << name.Why() << ")"
