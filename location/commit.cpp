#include "location/commit.h"

#include <array>
#include <functional>
#include <string>

#include "base/codepage.h"
#include "common/clsscrn.h"
#include "dos/run_error.h"
#include "location/installd.h"
#include "location/location_record.h"
#include "location/open_file.h"

namespace location {

namespace {

constexpr std::string_view kCommitFailedMessage = "Cannot make directory.  Check directory name.";

}  // namespace

void commit(Installd& form) {
    runtime::Application& app = form.app();
    dos::Services& dos = app.dos();
    const std::string typed_target = form.Text3.text();
    std::string destination;
    std::string target;
    OutputFile record;
    OutputFile marker;
    const auto report_failure = [&] {
        app.message_box(kCommitFailedMessage);
        form.Text3.set_focus();
    };

    // A target the interpreter reads otherwise would make one directory and
    // send the copy of the record elsewhere: refused before anything changes.
    if (!interpreter_reads_target_alike(typed_target)) {
        report_failure();
        return;
    }

    // The trapped statements. Error 75 skips the failing statement (an existing
    // target directory is refused with it); any other error ends the commit. DIR.DAT
    // is replaced only when its close succeeds, so a failure while it is
    // written keeps the previous record.
    const std::array<std::function<void()>, 12> statements = {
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
    };
    for (const auto& statement : statements) {
        try {
            statement();
        } catch (const dos::RunError& error) {
            if (error.number() == dos::err::kPathFileAccessError) {
                continue;
            }
            report_failure();
            return;
        }
    }

    app.show<common::Clsscrn>();
    app.chain("SETUP");
}

}  // namespace location
