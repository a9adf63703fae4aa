/*
 * Holds the two interface font names in function-local static strings, built on first use, and
 * hands them out as C strings that stay valid until the next set. The options-driven set-up lets
 * "HeaderFont" and "DetailsFont" replace the caller's names and writes the result back through the
 * references.
 */
#include "content/FontNames.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"

namespace {

std::string& headerFont() {
    static std::string name;
    return name;
}

std::string& detailsFont() {
    static std::string name;
    return name;
}

} // namespace

const char* getHeaderFontName() {
    return headerFont().c_str();
}

const char* getDetailsFontName() {
    return detailsFont().c_str();
}

void setInterfaceFontNames(const std::string& headerFontName, const std::string& detailsFontName) {
    headerFont() = headerFontName;
    detailsFont() = detailsFontName;
}

void setInterfaceFontsFromOptions(std::string& headerFontName, std::string& detailsFontName) {
    const BConfig& config = BConfig::instance();
    // An option that is set but holds no value yields an empty name.
    if (config.isSetById(cOptDetailsFont))
        detailsFontName = config.stringById(cOptDetailsFont, "");
    if (config.isSetById(cOptHeaderFont))
        headerFontName = config.stringById(cOptHeaderFont, "");
    setInterfaceFontNames(headerFontName, detailsFontName);
}
