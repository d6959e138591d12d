#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "dos/folder_stamp.h"
#include "dos/host_dos.h"

namespace testing_support {

// Waits until the folder's last change lies a whole granularity of its times
// back, when what is read of it is vouched for by its stamp.
inline void wait_until_settled(dos::HostDos& host, const std::string& path) {
    for (int wait = 0; wait < 3000 && !dos::vouches(host.folder_stamp(path)); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(dos::vouches(host.folder_stamp(path)));
}

}  // namespace testing_support
