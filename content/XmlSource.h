#pragma once

// What an XML text is, for the one report of a parse that fails. While an
// XmlSource lives, XMLHelper::parse on its thread reports an error as one
// line on standard output: "<name>:<line>:<column>: parse error: <what>",
// followed for a data file by ' near "<excerpt>"' (a few bytes of the line
// from the error, control bytes as '?'). A service reply is named by its
// endpoint and never quoted: it may carry the account's keys. Outside any
// XmlSource the text is "XML text", unquoted.
//
// loadXmlFile names each data file by its path; the service's replies and
// the server's seed name theirs.

#include <string>

class XmlSource {
public:
    XmlSource(std::string name, bool quoteExcerpt);
    ~XmlSource();
    XmlSource(const XmlSource&) = delete;
    XmlSource& operator=(const XmlSource&) = delete;

    // The innermost source of this thread, else null.
    static const XmlSource* current();

    const std::string& name() const { return mName; }
    bool quotesExcerpt() const { return mQuoteExcerpt; }

private:
    std::string mName;
    bool mQuoteExcerpt;
    const XmlSource* mOuter;
};
