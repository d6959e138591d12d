#include "base/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/child_process.h"

namespace {

bool is_dev_null(int fd) {
    struct stat null {};
    struct stat info {};
    return ::stat("/dev/null", &null) == 0 && ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) &&
           info.st_rdev == null.st_rdev;
}

// Each closed standard descriptor is opened on /dev/null, the open ones are
// left as they are, and the next file opened gets a number above them.
TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNull) {
    for (int closed : {0b001, 0b100, 0b101, 0b111}) {
        int code = testing_support::run_in_child([&] {
            int kept = ::dup(STDOUT_FILENO);
            for (int fd = 0; fd <= 2; ++fd) {
                if ((closed & (1 << fd)) != 0) {
                    ::close(fd);
                }
            }
            base::open_closed_standard_descriptors();
            for (int fd = 0; fd <= 2; ++fd) {
                bool was_closed = (closed & (1 << fd)) != 0;
                if (was_closed && !is_dev_null(fd)) {
                    return 10 + fd;
                }
                if (!was_closed && ::fcntl(fd, F_GETFD) < 0) {
                    return 20 + fd;
                }
            }
            int next = ::open("/dev/null", O_RDONLY);
            return next > 2 && kept > 2 ? 0 : 30;
        });
        EXPECT_EQ(code, 0) << "closed mask " << closed;
    }
}

}  // namespace
