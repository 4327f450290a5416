/*
 * Runs the update self-test as a chain of callbacks. The report file is opened first. The updater
 * then checks for a release, downloads it and installs it. Every outcome goes through conclude,
 * which writes the single report line and passes the exit status to finish.
 */
#include "self_test.h"

#include "self_test_report.h"

#include <memory>

namespace vdz {

void lance_test_maj(const std::string& report_path, UpdaterSettings settings,
                    std::function<void(int)> finish) {
    auto report = open_report(report_path);
    if (!report)
        return finish(kSelfTestReportRefused);
    const int fd = *report;

    // Writes the line, which also closes the file. If the write fails, the failed-updater status
    // replaces the given one, so an "aucune" that could not be recorded still exits with 1.
    auto conclude = [fd, finish](std::string line, int status) {
        if (!write_report(fd, line))
            status = kSelfTestUpdaterFailed;
        finish(status);
    };

    auto created = Updater::create(std::move(settings));
    if (!created)
        return conclude("erreur " + created.error(), kSelfTestUpdaterFailed);
    // Shared by the callbacks, which outlive this function.
    std::shared_ptr<Updater> updater(std::move(created).value().release());

    updater->check([updater, conclude](Result<std::optional<Release>> offered) {
        if (!offered)
            return conclude("erreur " + offered.error(), kSelfTestUpdaterFailed);
        if (!offered->has_value())
            return conclude("aucune", kSelfTestDone);
        const Release release = **offered;
        updater->download(release, [updater, conclude, release](Result<VerifiedPackage> package) {
            if (!package)
                return conclude("erreur " + package.error(), kSelfTestUpdaterFailed);
            if (auto installed = updater->install(*package); !installed)
                return conclude("erreur " + installed.error(), kSelfTestUpdaterFailed);
            conclude("installee " + release.version, kSelfTestDone);
        });
    });
}

} // namespace vdz
