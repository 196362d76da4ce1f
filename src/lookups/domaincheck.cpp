/*
 * Checks a domain's form by running one anchored pattern through a fresh RegExp, counting a match
 * as a yes.
 */
#include "lookups/domaincheck.h"

#include "lookups/regexp.h"

namespace marovia::lookups {

bool IsValidDomain(const QString& text)
{
    try {
        RegExp matcher;
        matcher.setPattern(
            QStringLiteral(R"(^\w+((-\w+)|(\.\w+))*[A-Za-z0-9]+((\.|-)[A-Za-z0-9]+)*\.[A-Za-z]+$)"));
        return matcher.Execute(text).Count() > 0;
    } catch (...) {
        return false;
    }
}

} // namespace marovia::lookups
