#include "content/protos/Database.h"

#include "content/DataFileCrc.h"
#include "content/protos/ProtoFields.h"

#include <cstdio>
#include <utility>

Database& Database::instance() {
    static Database database;
    return database;
}

bool Database::init() {
    std::printf("Initializing database.\n");
    XMLHelper holder;
    XmlNode* root = nullptr;
    if (!loadCheckedXmlFile("database", root, holder))
        return false;
    const bool loaded = loadRoot(root);
    std::fflush(stdout);
    return loaded;
}

bool Database::loadRoot(const XmlNode* root) {
    clear();
    if (!root) // an empty file holds no usable database
        return false;
    Database& database = instance();

    // Pass 1, one walk over the root's children: the name of every entity
    // element. Each named entity gets the next id, so references by name
    // resolve in pass 2 whatever the order of the file; an element without
    // a name makes no proto.
    std::vector<const XmlNode*> elements;
    std::vector<std::string_view> names;
    for (const XmlNode* element = root->first_node(); element; element = element->next_sibling()) {
        if (element->type() != rapidxml::node_element || !xmlNameEquals(element, "entity"))
            continue;
        if (const XmlAttribute* name = xmlFindAttribute(element, "name")) {
            elements.push_back(element);
            names.push_back(xmlValueView(name));
        }
    }
    database.mPositionByName.assign(names);

    // Pass 2: each proto made and read in full in turn. After a proto that
    // refuses its element the rest are made with their names only.
    database.mStore.reset(elements.size());
    std::vector<ProtoEntity*>& protos = database.mProtos;
    protos.reserve(elements.size());
    bool loaded = true;
    for (size_t i = 0; i < elements.size(); ++i) {
        ProtoEntity* proto = database.mStore.make();
        proto->mName.assign(names[i]);
        proto->mId = static_cast<int32_t>(i);
        protos.push_back(proto);
        loaded = loaded && proto->load(elements[i]);
    }
    return loaded;
}

void Database::clear() {
    instance().mPositionByName.clear();
    instance().mProtos.clear();
    instance().mStore.reset(0);
    instance().mTexts.clear();
}

ProtoEntity* Database::getProto(int32_t id) {
    const Database& database = instance();
    if (id < 0 || id >= static_cast<int32_t>(database.mProtos.size()))
        return nullptr;
    return database.mProtos[static_cast<size_t>(id)];
}

int32_t Database::getProtoIndexByName(std::string_view name) {
    return instance().mPositionByName.find(name);
}

int32_t Database::getProtoIdByName(std::string_view name) {
    // Ids are list positions.
    return getProtoIndexByName(name);
}

int32_t Database::protoCount() {
    return static_cast<int32_t>(instance().mProtos.size());
}

ProtoText Database::keepText(std::string_view text) {
    return instance().mTexts.keep(text);
}
