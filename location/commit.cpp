#include "location/commit.h"

#include <string>
#include <string_view>

#include "base/codepage.h"
#include "common/hand_over.h"
#include "dos/run_error.h"
#include "forms/trapped_statements.h"
#include "location/installd.h"
#include "location/location_record.h"
#include "location/open_file.h"

namespace location {

namespace {

constexpr std::string_view kNoTargetMessage =
    "You Must Enter Installation Drive and Directory.\r\nFor Example  C:\\SENTRIVO'";
constexpr std::string_view kCommitFailedMessage = "Cannot make directory.  Check directory name.";

// The commit's statements under its trap; false when one of them failed.
bool commit(Installd& form) {
    runtime::Application& app = form.app();
    dos::Services& dos = app.dos();
    const std::string typed_target = form.Text3.text();
    std::string destination;
    std::string target;
    OutputFile record;
    OutputFile marker;

    // Error 75 skips the failing statement (an existing target directory is
    // refused with it); any other error ends the commit. DIR.DAT is replaced
    // only when its close succeeds, so a failure while it is written keeps the
    // previous record.
    const runtime::ErrorTrap skip_access_errors = [](const dos::RunError& error) {
        return error.number() == dos::err::kPathFileAccessError ? runtime::Resume::Next
                                                                : runtime::Resume::Stop;
    };
    return runtime::run_trapped(
        {
            [&] { dos.make_directory(typed_target); },
            [&] { destination = record_copy_destination(typed_target); },
            [&] { record.create(dos, kRecordFile); },
            [&] { record.write_line(recorded_source(form.DirPath.text())); },
            [&] {
                target = base::to_upper(typed_target);
                form.Text3.set_text(target);
            },
            [&] { record.write_line(target); },
            [&] { record.write_line(form.Drive3.drive()); },
            [&] { record.close(); },
            // What COPY reports is thrown away and its outcome not examined.
            [&] { app.run_command(record_copy_command(destination)); },
            [&] { marker.create(dos, marker_path(target)); },
            [&] {
                marker.write_line(kMarkerLine1);
                marker.write_line(kMarkerLine2);
            },
            [&] { marker.close(); },
        },
        skip_access_errors);
}

OkFailure report(Installd& form, std::string_view message, OkFailure failure) {
    form.app().message_box(message);
    form.Text3.set_focus();
    return failure;
}

}  // namespace

OkFailure confirm_answers(Installd& form) {
    const std::string& target = form.Text3.text();
    if (target.empty() || target == " ") {
        return report(form, kNoTargetMessage, OkFailure::TargetRefused);
    }
    // A target the interpreter reads otherwise would make one directory and
    // send the copy of the record elsewhere: refused before anything changes.
    if (!interpreter_reads_target_alike(target)) {
        return report(form, kCommitFailedMessage, OkFailure::TargetRefused);
    }
    if (!commit(form)) {
        return report(form, kCommitFailedMessage, OkFailure::CommitFailed);
    }
    common::hand_over(form.app(), "SETUP");
}

}  // namespace location
