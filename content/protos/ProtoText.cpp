/*
 * Writes exactly size() bytes of the text through its string_view.
 */
#include "content/protos/ProtoText.h"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const ProtoText& text) {
    return out << text.view();
}
