#pragma once
// The command line's exit statuses, the same for every subcommand.

namespace marovia::cli {

enum class ExitStatus : int {
    Answered = 0, // every lookup answered
    SomeFailed = 1, // some lookups failed, others answered
    Failed = 2, // every lookup failed, or a site was invalid
    Usage = 64, // the command line itself was wrong
};

// The status of a run of `answered + failed` lookups. A run without any lookup answered
// nothing that was asked, so it counts as answered.
constexpr ExitStatus lookupsStatus(int answered, int failed)
{
    if (failed == 0)
        return ExitStatus::Answered;
    return answered > 0 ? ExitStatus::SomeFailed : ExitStatus::Failed;
}

constexpr int exitCode(ExitStatus status)
{
    return static_cast<int>(status);
}

} // namespace marovia::cli
