#include "lookups/regexp.h"

#include <re2/re2.h>

#include <string>

namespace marovia::lookups {
namespace {

// The DFA's state cache. The default (8 MB) can run out on long lazy spans over
// pages with many distinct characters, and RE2 then falls back to its much
// slower NFA; memory is taken only as states are built.
constexpr int64_t kMaxMemory = int64_t(64) << 20;

RE2::Options matcherOptions()
{
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingUTF8);
    options.set_longest_match(false); // leftmost-first, alternation tried left to right
    options.set_case_sensitive(true);
    options.set_dot_nl(false); // "." stops at LF only; CR is an ordinary character
    options.set_log_errors(false);
    options.set_max_mem(kMaxMemory);
    return options;
}

} // namespace

RegExp::RegExp() = default;
RegExp::~RegExp() = default;

void RegExp::setPattern(const QString& pattern)
{
    compiled_.reset();
    pattern_ = pattern;
    const QByteArray utf8 = pattern.toUtf8();
    auto compiled = std::make_unique<RE2>(
        re2::StringPiece(utf8.constData(), std::size_t(utf8.size())), matcherOptions());
    if (!compiled->ok())
        throw RegExpError("正则表达式无效：" + compiled->error());
    compiled_ = std::move(compiled);
}

MatchCollection RegExp::Execute(const QString& text) const
{
    MatchCollection collection;
    if (!compiled_)
        throw RegExpError("正则表达式尚未设置");
    const QByteArray utf8 = text.toUtf8();
    const re2::StringPiece subject(utf8.constData(), std::size_t(utf8.size()));
    re2::StringPiece whole;
    // Only the whole match is asked for, which lets RE2 answer with its DFAs alone.
    if (compiled_->Match(subject, 0, subject.size(), RE2::UNANCHORED, &whole, 1))
        collection.matches_.emplace_back(QString::fromUtf8(whole.data(), qsizetype(whole.size())));
    return collection;
}

} // namespace marovia::lookups
