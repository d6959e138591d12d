/*
 * Tests how one program hands over to the next. HostDos::open_program turns a DOS name into a
 * checked ProgramFile or throws a RunError, and replace_process then puts that program in the
 * place of the calling process. A successful hand-over does not return, so those tests run it in a
 * child process and judge it by the exit code and by a record file that a shell script writes.
 * Other tests stop at open_program and look at its answer: the path found, the error number, or
 * whether the file carries the form program mark.
 */
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>

#include "dos/form_program_note.h"
#include "dos/host_dos.h"
#include "dos/process.h"
#include "dos/run_error.h"
#include "tests/support/child_process.h"
#include "tests/support/error_of.h"
#include "tests/support/older_kernel.h"
#include "tests/support/privileges.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::error_of;
using testing_support::in_child;
using testing_support::read_file;
using testing_support::write_file;

constexpr int kLeftOpen = 37;  // a descriptor the program forgot to close

// Drive C is a fresh temporary folder with C:\INSTALL as its current directory, so a bare name
// such as SETUP is looked up there. The install folder is made before HostDos is built on it, and
// host_ is declared after c_ so that it is destroyed first, while the folder still exists.
class Chaining : public ::testing::Test {
  protected:
    Chaining() {
        fs::create_directories(c_ / "install");
        dos::Drive c;
        c.letter = 'C';
        c.host_root = c_.path();
        host_ = std::make_unique<dos::HostDos>(std::vector<dos::Drive>{c}, c_ / "install");
    }

    // The permissions replace those the new file got when it was written, so a case that leaves
    // out a bit really lacks it.
    void make_program(const fs::path& file, const std::string& contents,
                      fs::perms perms = fs::perms::owner_all) {
        write_file(file, contents);
        fs::permissions(file, perms);
    }

    // Under a folder an unprivileged child can pass through.
    testing_support::TempFolder c_{testing_support::reachable_temp_directory()};
    std::unique_ptr<dos::HostDos> host_;
};

TEST_F(Chaining, TheNextProgramReplacesTheProcess) {
    fs::path record = c_ / "record.txt";
    // The script records its folder, its argument count, one environment variable and its open
    // descriptors, in that order; the checks below cut the record apart at the two middle lines.
    // Exit code 42 is the script's own.
    make_program(c_ / "install/SETUP.EXE",
                 "#!/bin/sh\n"
                 "{ echo \"$PWD\"; echo \"$#\"; echo \"$CHAIN_TEST\"; ls /proc/self/fd; } > " +
                     record.string() + "\nexit 42\n");
    int code = in_child([&] {
        // Folder, environment and stray descriptor are changed inside the child, so the test
        // process and later tests keep their own.
        fs::current_path(c_ / "install");
        ::setenv("CHAIN_TEST", "handed on", 1);
        ::dup2(::open("/dev/null", O_RDONLY), kLeftOpen);
        dos::ProgramFile program = host_->open_program("SETUP");
        // Exit code 201 tells a wrong DOS path apart from the script's 42.
        if (program.dos_path != "C:\\INSTALL\\SETUP.EXE") {
            ::_exit(201);
        }
        dos::replace_process(program);
    });
    EXPECT_EQ(code, 42);
    std::string recorded = read_file(record);
    EXPECT_EQ(recorded.substr(0, recorded.find("\n0\nhanded on\n")), (c_ / "install").string());
    EXPECT_NE(recorded.find("\n0\nhanded on\n"), std::string::npos) << recorded;
    // The 10 skips "handed on" and its line end, leaving the descriptor list. ls inherits what the
    // shell inherited, so a 37 in it would mean that the descriptor outlived the exec.
    std::string fds = recorded.substr(recorded.find("handed on\n") + 10);
    EXPECT_EQ(fds.find(std::to_string(kLeftOpen) + "\n"), std::string::npos) << fds;
}

// What was checked is what is started, whatever is renamed meanwhile; the
// program is handed the drive's root as an open handle.
TEST_F(Chaining, TheFileCheckedIsTheFileStarted) {
    fs::path record = c_ / "record.txt";
    auto script = [&](const std::string& which) {
        return "#!/bin/sh\n{ echo " + which + "; echo \"$DOS_DRIVE_HANDLES\"; } > " +
               record.string() + "\n";
    };
    make_program(c_ / "install/SETUP.EXE", script("checked"));
    int code = in_child([&] {
        dos::ProgramFile program = host_->open_program("SETUP");
        // Between the check and the start, the name SETUP.EXE comes to mean another file. A start
        // by path would run that one and record "swapped".
        fs::rename(c_ / "install/SETUP.EXE", c_ / "install/OLD.EXE");
        make_program(c_ / "install/SETUP.EXE", script("swapped"));
        dos::replace_process(program);
    });
    EXPECT_EQ(code, 0);
    std::string recorded = read_file(record);
    EXPECT_TRUE(recorded.starts_with("checked\nC=")) << recorded;
}

TEST_F(Chaining, NameCompletion) {
    // The literal is split after \x7f because a hex escape takes in every hex digit that follows,
    // and the E of ELF is one.
    make_program(c_ / "install/SETUP.EXE",
                 "\x7f"
                 "ELF....");
    make_program(c_ / "install/SETUP.BAT", "#!/bin/sh\n");
    make_program(c_ / "TOOL.EXE", "#!/bin/sh\n");
    make_program(c_ / "install/SETUP", "#!/bin/sh\n");
    struct Case {
        std::string name;
        std::string dos_path;
    };
    // A name without an extension gets .EXE even though a file named just SETUP exists; a final
    // dot asks for that bare file instead. Case and a trailing space make no difference, and
    // ..\TOOL counts from C:\INSTALL, which gives C:\TOOL.EXE.
    const Case cases[] = {
        {"SETUP", "C:\\INSTALL\\SETUP.EXE"},
        {"setup", "C:\\INSTALL\\SETUP.EXE"},
        {"SETUP.BAT", "C:\\INSTALL\\SETUP.BAT"},
        {"C:\\INSTALL\\SETUP", "C:\\INSTALL\\SETUP.EXE"},
        {"..\\TOOL", "C:\\TOOL.EXE"},
        {"C:\\tool.exe", "C:\\TOOL.EXE"},
        {"SETUP ", "C:\\INSTALL\\SETUP.EXE"},
        {"C:\\INSTALL\\SETUP.", "C:\\INSTALL\\SETUP"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(host_->open_program(c.name).dos_path, c.dos_path) << c.name;
    }
    // The host path keeps the host's own spelling, here a folder in small letters, where dos_path
    // is in capitals.
    EXPECT_EQ(host_->open_program("SETUP").host_path, c_ / "install/SETUP.EXE");
}

TEST_F(Chaining, ProgramsThatCannotBeStarted) {
    fs::create_directories(c_ / "install/FOLDER.EXE");
    make_program(c_ / "install/TEXT.EXE", "MZ this is a DOS program, not one of the host\n");
    make_program(c_ / "install/EMPTY.EXE", "");
    // No execute permission at all stops root too.
    make_program(c_ / "install/NOEXEC.EXE",
                 "\x7f"
                 "ELF....",
                 fs::perms::owner_read | fs::perms::owner_write);
    struct Case {
        std::string name;
        int number;
    };
    // open_program itself refuses all of these, before anything is started. NOEXEC has acceptable
    // first bytes and fails on its permissions alone; TEXT and EMPTY may be executed but do not
    // begin like a program of the host.
    const Case cases[] = {
        {"MISSING", dos::err::kFileNotFound},
        {"C:\\NOPE\\SETUP", dos::err::kPathNotFound},
        {"FOLDER", dos::err::kPathFileAccessError},
        {"NOEXEC", dos::err::kPathFileAccessError},
        {"TEXT", dos::err::kBadFileMode},
        {"EMPTY", dos::err::kBadFileMode},
        {"NUL", dos::err::kBadFileMode},
        {"Q:SETUP", dos::err::kDeviceUnavailable},
        {"SET|UP", dos::err::kBadFileName},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of([&] { host_->open_program(c.name); }), c.number) << c.name;
    }
}

TEST_F(Chaining, AnUnreadableProgram) {
    // Anyone may execute it, no one may read it: its header cannot be checked.
    make_program(c_ / "install/SETUP.EXE", "#!/bin/sh\n",
                 fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
    // The child has to get through the folder first, or a refusal could come from the folder and
    // not from the file.
    ASSERT_TRUE(testing_support::open_to_others(c_.path()));
    int code = testing_support::run_unprivileged(
        [&] { return error_of([&] { host_->open_program("SETUP"); }); });
    if (code == testing_support::kCannotDropPrivileges) {
        GTEST_SKIP() << "root could not become an unprivileged user, whom read permission binds";
    }
    EXPECT_EQ(code, dos::err::kPathFileAccessError);
}

TEST_F(Chaining, NoHandleLeft) {
    make_program(c_ / "install/SETUP.EXE", "#!/bin/sh\n");
    int code = in_child([&] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // With a soft limit of 0 every new descriptor is refused, while those already open go on
        // working. The limit holds for a whole process, hence the child.
        limit.rlim_cur = 0;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        // Nothing catches the error here: its number is expected back as the child's exit code.
        host_->open_program("SETUP");
    });
    EXPECT_EQ(code, dos::err::kTooManyFiles);
}

TEST_F(Chaining, AFailedExecLeavesTheProgramAsItWas) {
    // The header passes; the interpreter it names does not exist.
    make_program(c_ / "install/SETUP.EXE", "#!/nonexistent/interpreter\n");
    int code = in_child([&] {
        int fd = ::dup2(::open("/dev/null", O_RDONLY), kLeftOpen);
        dos::ProgramFile program = host_->open_program("SETUP");
        try {
            dos::replace_process(program);
        } catch (const dos::RunError& e) {
            // Descriptor 37 must be gone after a successful start, as the first test shows, yet
            // still open after a failed one. Closing it ahead of the exec would meet the first
            // demand and break this one, which 202 reports.
            bool intact = ::fcntl(fd, F_GETFD) >= 0;
            ::_exit(intact ? e.number() : 202);
        }
    });
    EXPECT_EQ(code, dos::err::kFileNotFound);
}

}  // namespace

namespace {

// Whether the next program is a form program comes from the mark in its file:
// the real form programs carry it, the other programs of the installer folder,
// a script and files that merely look like programs do not.
TEST_F(Chaining, TheNextProgramIsAFormProgramOnlyWithTheMark) {
    const fs::path disk = INSTALLER_DISK;
    const std::string placify = read_file(disk / "PLACIFY.EXE");
    Elf64_Ehdr header{};
    std::memcpy(&header, placify.data(), sizeof header);
    // The end of the program header table: a table at 64 with 13 entries of 56 bytes would end at
    // 792. The CUT case keeps just this much of the file.
    const std::size_t headers_end =
        header.e_phoff + std::size_t{header.e_phnum} * header.e_phentsize;
    // The mark's note in the program: its header, then its owner.
    struct NoteHeader {
        std::uint32_t name_size, description_size, type;
    };
    // The description is empty, so owner and type alone make up the mark. The sizes come from
    // sizeof and count the whole owner array.
    const NoteHeader mark{sizeof dos::kFormProgramNoteOwner, 0, dos::kFormProgramNoteType};
    const std::string note =
        std::string(reinterpret_cast<const char*>(&mark), sizeof mark) +
        std::string(dos::kFormProgramNoteOwner, sizeof dos::kFormProgramNoteOwner);
    std::size_t at = std::string::npos;
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment{};
        std::memcpy(&segment, placify.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        // Only note segments are searched, because the same bytes elsewhere in the program would
        // not be a note.
        const std::size_t found =
            segment.p_type == PT_NOTE
                ? placify.substr(segment.p_offset, segment.p_filesz).find(note)
                : std::string::npos;
        if (found != std::string::npos) {
            // The match counts from the start of the segment, while the edits below need an offset
            // into the file: a match at 32 in a segment at 800 gives 832.
            at = segment.p_offset + found;
        }
    }
    ASSERT_NE(at, std::string::npos) << "no note segment holds the mark";
    // PLACIFY with one byte of its note's owner or type changed.
    const auto changed = [&](std::size_t offset) {
        std::string program = placify;
        // Flipping one bit keeps the file's length and every other byte, so a changed answer can
        // only come from this byte.
        program[at + offset] = static_cast<char>(program[at + offset] ^ 0x20);
        return program;
    };
    // A program of one note segment holding the mark, its program headers
    // and its note at the offsets given: far into the file, beyond the part
    // of it read at once, or near its start.
    const auto marked_at = [&](std::size_t headers_at, std::size_t note_at) {
        // Starting from PLACIFY's own header keeps its class and machine valid; only the place and
        // number of the program headers change.
        Elf64_Ehdr file = header;
        file.e_phoff = headers_at;
        file.e_phnum = 1;
        Elf64_Phdr segment{};
        segment.p_type = PT_NOTE;
        segment.p_offset = note_at;
        // The 2 fits an owner whose size is 2 more than a multiple of four. An owner of another
        // length needs another number here.
        segment.p_filesz = note.size() + 2;  // the owner padded to a multiple of four
        segment.p_align = 4;
        // The file reaches to whichever part ends last. With headers at 64 and the note at 256,
        // the table ends at 120, so the note sets the size.
        std::string program(std::max(headers_at + sizeof segment, note_at + segment.p_filesz),
                            '\0');
        std::memcpy(program.data(), &file, sizeof file);
        std::memcpy(program.data() + headers_at, &segment, sizeof segment);
        std::memcpy(program.data() + note_at, note.data(), note.size());
        return program;
    };
    struct Case {
        const char* name;
        std::string contents;
        bool form_program;
    };
    // ACROSS puts the note 8 bytes before the kProgramHeadSize boundary, so its 12-byte header is
    // itself divided: both sizes lie before the boundary, the type after it. HEADER is shorter
    // than an ELF header and still has to give a plain false, since an error thrown by
    // open_program would fail the test.
    const Case cases[] = {
        {"PLACIFY", placify, true},
        {"NEAR", marked_at(sizeof header, 256), true},
        {"NOTEFAR", marked_at(sizeof header, 3 * dos::kProgramHeadSize), true},
        {"HEADSFAR", marked_at(2 * dos::kProgramHeadSize, 256), true},
        {"BOTHFAR", marked_at(2 * dos::kProgramHeadSize, 3 * dos::kProgramHeadSize), true},
        {"ACROSS", marked_at(sizeof header, dos::kProgramHeadSize - 8), true},
        {"OWNER", changed(sizeof mark), false},
        {"OWNEREND", changed(sizeof mark + sizeof dos::kFormProgramNoteOwner - 2), false},
        {"TYPE", changed(offsetof(NoteHeader, type)), false},
        {"WELCOME", read_file(disk / "WELCOME.EXE"), true},
        {"SETUP", read_file(disk / "SETUP.EXE"), false},
        {"COMMAND.COM", read_file(disk / "COMMAND.COM"), false},
        {"SCRIPT", "#!/bin/sh\necho Sentrivox\n", false},
        // Its headers alone, without the note segment they point to.
        {"CUT", placify.substr(0, headers_end), false},
        {"HEADER",
         "\x7f"
         "ELF",
         false},
    };
    for (const Case& c : cases) {
        // COMMAND.COM keeps its extension; the other names get .EXE on disk, and open_program has
        // to complete them by itself.
        const std::string name = std::string(c.name).find('.') == std::string::npos
                                     ? std::string(c.name) + ".EXE"
                                     : std::string(c.name);
        make_program(c_ / "install" / name, c.contents);
        EXPECT_EQ(host_->open_program(c.name).form_program, c.form_program) << c.name;
    }
}

}  // namespace

namespace {

// A script's interpreter reads it by a name under /proc: without /proc the
// chain to it is refused while the program can still report it, and a
// program file goes on as before.
TEST_F(Chaining, AScriptIsRefusedWithoutProc) {
    // Kept apart from 0 and 1, the results the child can otherwise return.
    constexpr int kNoNamespace = 200;
    make_program(c_ / "install/SETUP.EXE", "#!/bin/sh\nexit 0\n");
    make_program(c_ / "install/NEXT.EXE", read_file(fs::path(INSTALLER_DISK) / "SETUP.EXE"));
    const int code = testing_support::run_in_child([&] {
        if (!testing_support::hide_proc()) {
            return kNoNamespace;
        }
        const int script = error_of([&] { host_->open_program("SETUP"); });
        const int program = error_of([&] { host_->open_program("NEXT"); });
        // The child can hand back just one number, so both outcomes are folded into it; error_of
        // gives 0 when nothing was thrown.
        return script == dos::err::kFileNotFound && program == 0 ? 0 : 1;
    });
    if (code == kNoNamespace) {
        GTEST_SKIP() << "no mount namespace of the test's own to hide /proc in";
    }
    EXPECT_EQ(code, 0) << "1: the script was taken or the program refused";
}

}  // namespace
