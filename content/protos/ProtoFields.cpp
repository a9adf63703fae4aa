/*
 * Turns an XML node's text into a proto member according to a FieldKind. Each readFieldValue
 * overload acts only on the kinds that suit its member's type and leaves the member unchanged for
 * any other kind. ProtoRef resolves a name through the database, so it relies on the name index
 * having been filled first.
 */
#include "content/protos/ProtoFields.h"

#include "content/protos/Database.h"
#include "puppet/AnimState.h"

std::string xmlText(const XmlBase* node) {
    // A null node, or one with no value, gives an empty result instead of being read through.
    if (!node || !node->value())
        return {};
    return std::string(node->value(), node->value_size());
}

std::string_view xmlValueView(const XmlBase* node) {
    if (!node || !node->value())
        return {};
    return {node->value(), node->value_size()};
}

void readFieldValue(const XmlBase* node, FieldKind kind, std::string& out) {
    if (kind == FieldKind::Text)
        out.assign(xmlValueView(node));
}

void readFieldValue(const XmlBase* node, FieldKind kind, ProtoText& out) {
    if (kind == FieldKind::Text)
        out = Database::keepText(xmlValueView(node));
}

void readFieldValue(const XmlBase* node, FieldKind kind, int32_t& out) {
    switch (kind) {
    case FieldKind::Int:
        out = parseIntText(xmlValueView(node));
        break;
    case FieldKind::Anim:
        out = animStateFromName(xmlValueView(node));
        break;
    case FieldKind::ProtoRef:
        out = Database::getProtoIdByName(xmlValueView(node));
        break;
    default:
        break;
    }
}

void readFieldValue(const XmlBase* node, FieldKind kind, float& out) {
    if (kind == FieldKind::Float)
        out = parseFloatText(xmlValueView(node));
}

void readFieldValue(const XmlBase* node, FieldKind kind, bool& out) {
    switch (kind) {
    case FieldKind::Bool:
        xmlValueBool(node, out);
        break;
    case FieldKind::Presence:
        out = true;
        break;
    case FieldKind::Clear:
        out = false;
        break;
    default:
        break;
    }
}
