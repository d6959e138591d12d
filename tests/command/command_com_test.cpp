/*
 * Runs the program at COMMAND_COM as a child process and checks its exit code, its two output
 * streams and what it leaves on the host's disk. The fixture builds new temporary folders for each
 * test and passes their paths in DOS_DRIVES, so a DOS path such as C:\INSTALL\DIR.DAT is a file
 * below c_. A command line normally goes through run(), which adds "/C ", then run_tail(), which
 * adds the program and the environment. A third folder belongs to no drive and shows whether a
 * command got out of its drives.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing_support::ChildResult;
using testing_support::read_file;
using testing_support::write_file;

const std::string kOneCopied = "        1 file(s) copied\r\n";
const std::string kNoneCopied = "        0 file(s) copied\r\n";
// The bytes test binary copying: a NUL and a Ctrl-Z (0x1A) stand in the middle. The s suffix keeps
// the text after the NUL, which a plain C string would lose. The literal must stay split after
// \x1A, because the "af" of "after" are hex digits and would join the escape.
const std::string kRecord =
    "C:\\\r\nC:\\SENTRIVO\r\nF:\r\n\0binary\x1A"
    "after Ctrl-Z"s;

class CommandCom : public ::testing::Test {
  protected:
    CommandCom() {
        fs::create_directories(c_ / "install");
        write_file(c_ / "install/DIR.DAT", kRecord);
        // The source is made a day old, so an equal time on a copy shows that the time was carried
        // over. With a source written just now, a copy stamped with the current time could look
        // the same.
        fs::last_write_time(c_ / "install/DIR.DAT",
                            fs::last_write_time(c_ / "install/DIR.DAT") - std::chrono::hours(24));
    }

    // Passes the whole command as one argument, "/C COPY A B", where run_tail() lets a test choose
    // the arguments itself, or give none.
    ChildResult run(const std::string& line, const fs::path& folder = {}) {
        return run_tail({"/C " + line}, folder);
    }
    ChildResult run_tail(const std::vector<std::string>& tail, const fs::path& folder = {}) {
        std::vector<std::string> argv{COMMAND_COM};
        argv.insert(argv.end(), tail.begin(), tail.end());
        // With no folder given the child starts in c_/install, so bare names in the tests are
        // resolved against C:\INSTALL. The drives are written as letter=host path, separated by
        // semicolons.
        return testing_support::run_child(
            argv, folder.empty() ? c_ / "install" : folder,
            {"DOS_DRIVES=C=" + c_.path().string() + ";D=" + d_.path().string()});
    }

    testing_support::TempFolder c_;
    testing_support::TempFolder d_;
    // On no drive. Tests place links to it inside C: and then expect it to be still empty.
    testing_support::TempFolder outside_;
};

TEST_F(CommandCom, CopyOneFileBinary) {
    fs::create_directories(c_ / "SENTRIVO");
    auto result = run("COPY DIR.DAT C:\\SENTRIVO\\DIR.DAT");
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, kOneCopied);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_file(c_ / "SENTRIVO/DIR.DAT"), kRecord);
    // The copy keeps the time of its source, not the time of copying.
    EXPECT_EQ(fs::last_write_time(c_ / "SENTRIVO/DIR.DAT"),
              fs::last_write_time(c_ / "install/DIR.DAT"));
}

TEST_F(CommandCom, CopyIntoADirectoryUnderItsOwnName) {
    fs::create_directories(c_ / "sentrivo");
    // The folder is lower case on the host, so C:\SENTRIVO is found only if case is ignored. The
    // other forms are a trailing backslash, a drive with and without its root, and a path relative
    // to C:\INSTALL. The source is typed as dir.dat, yet the copy must be called DIR.DAT.
    for (std::string destination :
         {"C:\\SENTRIVO", "c:\\sentrivo\\", "D:", "D:\\", "..\\SENTRIVO"}) {
        // Without this, a copy left by an earlier round could make a later destination pass.
        fs::remove(c_ / "sentrivo/DIR.DAT");
        fs::remove(d_ / "DIR.DAT");
        auto result = run("copy dir.dat " + destination);
        EXPECT_EQ(result.exit_code, 0) << destination;
        EXPECT_EQ(result.out, kOneCopied) << destination;
        bool on_d = destination.starts_with("D:");
        EXPECT_EQ(read_file(on_d ? d_ / "DIR.DAT" : c_ / "sentrivo/DIR.DAT"), kRecord)
            << destination;
    }
}

TEST_F(CommandCom, CopyReplacesAnExistingFileWhateverItsCase) {
    fs::create_directories(c_ / "SENTRIVO");
    write_file(c_ / "SENTRIVO/dir.dat", "old");
    auto result = run("COPY DIR.DAT C:\\SENTRIVO\\DIR.DAT");
    EXPECT_EQ(result.out, kOneCopied);
    EXPECT_EQ(read_file(c_ / "SENTRIVO/dir.dat"), kRecord);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(c_ / "SENTRIVO")) {
        names.push_back(entry.path().filename());
    }
    // The host tells dir.dat and DIR.DAT apart, so a copy that ignored the existing name would
    // leave two files. The old file's spelling has to survive.
    EXPECT_EQ(names, std::vector<std::string>{"dir.dat"});
}

TEST_F(CommandCom, CopyFailures) {
    // A link inside C: that leads off the drive. As a source it must look like a missing file, as
    // a destination like a missing path.
    fs::create_directory_symlink(outside_.path(), c_ / "OUT");
    struct Case {
        std::string line;
        std::string out;
    };
    // A copy that was tried and failed ends with the count of 0 files, while a mistake in the
    // parameters or switches gives its message alone. The first five lines name the same file in
    // different ways: another case, the current folder, no destination, and the full folder.
    const Case cases[] = {
        {"COPY DIR.DAT DIR.DAT", "File cannot be copied onto itself\r\n" + kNoneCopied},
        {"COPY DIR.DAT dir.dat", "File cannot be copied onto itself\r\n" + kNoneCopied},
        {"COPY DIR.DAT .", "File cannot be copied onto itself\r\n" + kNoneCopied},
        {"COPY DIR.DAT", "File cannot be copied onto itself\r\n" + kNoneCopied},
        {"COPY DIR.DAT C:\\INSTALL\\", "File cannot be copied onto itself\r\n" + kNoneCopied},
        {"COPY NOPE.DAT X.DAT", "File not found - NOPE.DAT\r\n" + kNoneCopied},
        {"COPY C:\\NOPE\\A.DAT X.DAT", "File not found - C:\\NOPE\\A.DAT\r\n" + kNoneCopied},
        {"COPY C:\\OUT\\X X.DAT", "File not found - C:\\OUT\\X\r\n" + kNoneCopied},
        {"COPY DIR.DAT C:\\NOPE\\DIR.DAT", "Path not found\r\n" + kNoneCopied},
        {"COPY DIR.DAT C:\\NOPE\\", "Path not found\r\n" + kNoneCopied},
        {"COPY DIR.DAT C:\\OUT\\DIR.DAT", "Path not found\r\n" + kNoneCopied},
        {"COPY DIR.DAT Q:\\DIR.DAT", "Invalid drive specification\r\n" + kNoneCopied},
        {"COPY DIR.DAT A\"B", "Invalid filename\r\n" + kNoneCopied},
        {"COPY", "Required parameter missing\r\n"},
        {"COPY A B C", "Too many parameters - C\r\n"},
        {"COPY /Q A B", "Invalid switch - /Q\r\n"},
        // "/" is COMMAND.COM's switch character, as in DOS.
        {"COPY DIR.DAT C:/SENTRIVO", "Invalid switch - /SENTRIVO\r\n"},
    };
    for (const auto& c : cases) {
        auto result = run(c.line);
        EXPECT_EQ(result.exit_code, 1) << c.line;
        EXPECT_EQ(result.out, c.out) << c.line;
    }
    // Copying a file onto itself must be noticed before the destination is opened for writing, or
    // the record would be emptied.
    EXPECT_EQ(read_file(c_ / "install/DIR.DAT"), kRecord);
    EXPECT_TRUE(fs::is_empty(outside_.path()));
}

TEST_F(CommandCom, CopyToAndFromNul) {
    auto to_nul = run("COPY DIR.DAT NUL");
    EXPECT_EQ(to_nul.exit_code, 0);
    EXPECT_EQ(to_nul.out, kOneCopied);
    // Reading NUL ends at once, so the copy succeeds and makes a file of no bytes.
    auto from_nul = run("COPY NUL EMPTY.DAT");
    EXPECT_EQ(from_nul.exit_code, 0);
    EXPECT_EQ(read_file(c_ / "install/EMPTY.DAT"), "");
}

TEST_F(CommandCom, RedirectionToNul) {
    fs::create_directories(c_ / "SENTRIVO");
    // NUL is the device in either case, with a colon, after a blank and even with an extension, so
    // NUL.LST must swallow the output too.
    for (std::string redirection : {">>NUL:", ">NUL", ">>nul", "> NUL:", ">NUL.LST"}) {
        fs::remove(c_ / "SENTRIVO/DIR.DAT");
        auto result = run("COPY DIR.DAT C:\\SENTRIVO\\DIR.DAT " + redirection);
        EXPECT_EQ(result.exit_code, 0) << redirection;
        EXPECT_EQ(result.out, "") << redirection;
        EXPECT_EQ(result.err, "") << redirection;
        EXPECT_EQ(read_file(c_ / "SENTRIVO/DIR.DAT"), kRecord) << redirection;
    }
    // The error message of COPY follows the redirection like its normal output. Only the exit code
    // still tells of the failure.
    auto failing = run("COPY NOPE.DAT X.DAT >>NUL:");
    EXPECT_EQ(failing.exit_code, 1);
    EXPECT_EQ(failing.out + failing.err, "");
    EXPECT_EQ(fs::directory_iterator(c_ / "install")->path().filename(), "DIR.DAT");
}

TEST_F(CommandCom, RedirectionToFiles) {
    // The name is typed in lower case and the file is expected as LOG.TXT.
    auto first = run("COPY DIR.DAT ONE.DAT >log.txt");
    EXPECT_EQ(first.out, "");
    EXPECT_EQ(read_file(c_ / "install/LOG.TXT"), kOneCopied);
    run("COPY DIR.DAT TWO.DAT >>LOG.TXT");
    EXPECT_EQ(read_file(c_ / "install/LOG.TXT"), kOneCopied + kOneCopied);
    // A single ">" replaces the two lines gathered so far, and the failure message goes into the
    // file.
    run("COPY NOPE TWO.DAT >LOG.TXT");
    EXPECT_EQ(read_file(c_ / "install/LOG.TXT"), "File not found - NOPE\r\n" + kNoneCopied);
    // The last redirection wins; the earlier one is not created.
    run("ECHO last >FIRST.TXT >SECOND.TXT");
    EXPECT_FALSE(fs::exists(c_ / "install/FIRST.TXT"));
    // The blank before the first ">" is not part of the echoed text.
    EXPECT_EQ(read_file(c_ / "install/SECOND.TXT"), "last\r\n");
}

TEST_F(CommandCom, AFailedRedirectionIsReportedAndOutputGoesToNul) {
    fs::create_directories(c_ / "install/FOLDER");
    // The link's target does not exist yet, so writing through it would create log.txt in
    // outside_, which the last check would find.
    fs::create_symlink(outside_ / "log.txt", c_ / "install/LEAK.TXT");
    for (std::string target : {"C:\\NOPE\\LOG.TXT", "FOLDER", "A\"B", "Q:LOG", "LEAK.TXT", "PRN"}) {
        // Removed so that X.DAT, when found below, proves that the command ran in this round
        // despite its bad redirection.
        fs::remove(c_ / "install/X.DAT");
        auto result = run("COPY DIR.DAT X.DAT >" + target);
        // The command ran, but its output could not be written.
        EXPECT_EQ(result.exit_code, 1) << target;
        EXPECT_EQ(result.out, "") << target;
        EXPECT_NE(result.err, "") << target;
        EXPECT_EQ(read_file(c_ / "install/X.DAT"), kRecord) << target;
    }
    EXPECT_TRUE(fs::is_empty(outside_.path()));
}

TEST_F(CommandCom, ShellCharactersStayLiteral) {
    // These two folders make the first two cases succeed, which shows that & and $( are ordinary
    // characters of a name.
    fs::create_directories(c_ / "A&B");
    fs::create_directories(c_ / "$(TOUCH");
    struct Case {
        std::string line;
        int exit_code;
    };
    // This file appears only if some part of a line is run by a host shell, whatever exit code the
    // command itself gives.
    const std::string marker = (outside_ / "marker").string();
    const Case cases[] = {
        {"COPY DIR.DAT C:\\A&B\\DIR.DAT", 0},
        {"COPY DIR.DAT C:\\$(TOUCH\\DIR.DAT", 0},
        {"COPY DIR.DAT C:\\$(touch " + marker + ")\\DIR.DAT", 1},
        {"COPY DIR.DAT C:\\`touch " + marker + "`\\DIR.DAT", 1},
        {"COPY DIR.DAT C:\\X;touch " + marker + "\\DIR.DAT", 1},
        {"COPY DIR.DAT C:\\X|touch " + marker, 1},
        {"COPY DIR.DAT C:\\X&&touch " + marker, 1},
        {"COPY DIR.DAT 'C:\\X';touch " + marker, 1},
        {"touch " + marker, 1},
        {"ECHO $(touch " + marker + ")", 0},
    };
    for (const auto& c : cases) {
        auto result = run(c.line);
        EXPECT_EQ(result.exit_code, c.exit_code) << c.line << "\n" << result.out << result.err;
        EXPECT_FALSE(fs::exists(marker)) << c.line;
    }
    EXPECT_EQ(read_file(c_ / "A&B/DIR.DAT"), kRecord);
    EXPECT_EQ(read_file(c_ / "$(TOUCH/DIR.DAT"), kRecord);
    // Unlike the ECHO with $(touch ...) above, this line with its ;&| is expected to be refused,
    // with the message on standard error.
    EXPECT_EQ(run("ECHO $(id) `id` ;&|").err, "Bad command or file name\r\n");
    EXPECT_EQ(read_file(c_ / "install/DIR.DAT"), kRecord);
}

TEST_F(CommandCom, OtherCommands) {
    auto echo = run("ECHO Hello, world >OUT.TXT");
    EXPECT_EQ(echo.exit_code, 0);
    EXPECT_EQ(read_file(c_ / "install/OUT.TXT"), "Hello, world\r\n");
    EXPECT_EQ(run("ECHO").out, "ECHO is on\r\n");
    EXPECT_EQ(run("ECHO.").out, "\r\n");
    // TYPE stops at the Ctrl-Z, so "after Ctrl-Z" is not shown, while the NUL before it passes
    // through. COPY, in contrast, carries the whole record over.
    EXPECT_EQ(run("TYPE DIR.DAT").out, "C:\\\r\nC:\\SENTRIVO\r\nF:\r\n\0binary"s);
    EXPECT_EQ(run("TYPE NOPE.DAT").out, "File not found - NOPE.DAT\r\n");
    EXPECT_EQ(run("MD NEWDIR").exit_code, 0);
    EXPECT_TRUE(fs::is_directory(c_ / "install/NEWDIR"));
    // MKDIR is the same command as MD, and newdir already exists as NEWDIR because case is
    // ignored.
    auto again = run("MKDIR newdir");
    EXPECT_EQ(again.exit_code, 1);
    EXPECT_EQ(again.out, "Unable to create directory\r\n");
    EXPECT_EQ(run("REM COPY DIR.DAT X").exit_code, 0);
    EXPECT_FALSE(fs::exists(c_ / "install/X"));
}

TEST_F(CommandCom, UnknownCommandsAndBadTails) {
    auto unknown = run("FORMAT C:");
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_EQ(unknown.err, "Bad command or file name\r\n");
    // This message goes to standard error, which ">NUL" does not silence, unlike the messages of
    // COPY.
    auto unknown_redirected = run("DEL DIR.DAT >NUL");
    EXPECT_EQ(unknown_redirected.err, "Bad command or file name\r\n");
    EXPECT_TRUE(fs::exists(c_ / "install/DIR.DAT"));

    // Without /C nothing is run and the program fails, whereas an empty command after /C, in the
    // last check, succeeds.
    EXPECT_EQ(run_tail({}).exit_code, 1);
    EXPECT_EQ(run_tail({"COPY", "DIR.DAT", "X.DAT"}).exit_code, 1);
    EXPECT_FALSE(fs::exists(c_ / "install/X.DAT"));
    // The tail may come split into words, as a shell would pass it.
    auto split = run_tail({"/C", "COPY", "DIR.DAT", "X.DAT"});
    EXPECT_EQ(split.exit_code, 0);
    EXPECT_EQ(read_file(c_ / "install/X.DAT"), kRecord);
    EXPECT_EQ(run("").exit_code, 0);
}

TEST_F(CommandCom, ADriveConfigurationItCannotUse) {
    auto outside = testing_support::run_child({COMMAND_COM, "/C COPY A B"}, outside_.path(),
                                              {"DOS_DRIVES=C=" + c_.path().string()});
    EXPECT_EQ(outside.exit_code, 1);
    // COPY A B would exit with 1 anyway, as there is no file A. The text of the message is what
    // shows that the drives were the cause.
    EXPECT_NE(outside.err.find("lies on no drive"), std::string::npos) << outside.err;
    // The entry has a colon where the equals sign belongs.
    auto malformed = testing_support::run_child({COMMAND_COM, "/C COPY A B"}, c_.path(),
                                                {"DOS_DRIVES=C:" + c_.path().string()});
    EXPECT_EQ(malformed.exit_code, 1);
    EXPECT_NE(malformed.err.find("bad entry"), std::string::npos) << malformed.err;
    EXPECT_EQ(std::count(malformed.err.begin(), malformed.err.end(), '\n'), 1);
}

}  // namespace
