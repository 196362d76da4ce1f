#include "app/sourcespreload.h"

#include "lookups/sources/sourcechoice.h"

namespace marovia::app {

SourceSetPreload::SourceSetPreload(QString choicePath)
    : reader_([path = std::move(choicePath)] {
        // Whatever fails here fails again, and is handled, in the start's own load.
        try {
            lookups::builtInSources(lookups::SourceChoiceStore(path).load().set);
        } catch (...) {
        }
    })
{
}

SourceSetPreload::~SourceSetPreload()
{
    finish();
}

void SourceSetPreload::finish()
{
    if (reader_.joinable())
        reader_.join();
}

} // namespace marovia::app
