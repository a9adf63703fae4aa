#pragma once

// The one registry of entity protos, read once from "database.xml".
//
// A proto's id is its position in document order, fixed at load. Saved games
// carry ids; each loaded game re-resolves its own by name (ProtoRemap).
// Names compare exactly.
// Main thread only.

#include "content/XMLHelper.h"
#include "content/protos/ProtoNameIndex.h"
#include "content/protos/ProtoStore.h"
#include "content/protos/TextArena.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Database {
public:
    // Loads "database.xml" (CRC-checked); false when the file cannot be used
    // or a proto refuses its element. Every named proto stays made; those
    // after the one that refused have their names only.
    static bool init();
    // The two passes over a parsed root: names and ids, then every proto in
    // full. Replaces what was loaded before; false for a null root.
    static bool loadRoot(const XmlNode* root);
    // Deletes every proto.
    static void clear();

    // The proto at a position; null when there is none.
    static ProtoEntity* getProto(int32_t id);
    // The id of the proto of exactly that name, or -1.
    static int32_t getProtoIdByName(std::string_view name);
    // The list position of the proto of exactly that name, or -1.
    static int32_t getProtoIndexByName(std::string_view name);
    static int32_t protoCount();
    // A copy of text that lasts as long as the loaded protos, for their texts.
    static ProtoText keepText(std::string_view text);

private:
    static Database& instance();
    // The protos in one block; mProtos lists those made, by id.
    ProtoStore mStore;
    std::vector<ProtoEntity*> mProtos;
    // Name to position of the first proto of that name, so that references
    // by name do not scan the list.
    ProtoNameIndex mPositionByName;
    // The protos' texts.
    TextArena mTexts;
};
