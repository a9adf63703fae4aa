/*
 * Keeps the process-wide store of loaded puppets, attachments and animations, each indexed by load
 * order and found by name through its own name map, and interns bone and category names to ids.
 * Every load goes through loadOnce, which returns the existing index for a known name and
 * otherwise reads the XML file when no element is given. A LoadGuard on a shared stack refuses
 * content that names itself or nests too deeply. Indices and ids stay valid until clear empties
 * every store and name map; after that they resolve to null or, once content loads again, to
 * whatever takes the same number.
 */
#include "puppet/PuppetRegistry.h"

#include "puppet/PuppetAnim.h"
#include "puppet/PuppetAttachment.h"
#include "puppet/PuppetDefinition.h"

#include <algorithm>
#include <cstdio>

namespace {

// Loads an object into store under name, once: from element when given, else
// from "data/<name>.<extension>". The index, or -1 when the file cannot be
// read, holds no element or the object refuses it.
template <class Object, class NameMap, class Load>
int32_t loadOnce(std::vector<std::unique_ptr<Object>>& store, NameMap& names, std::string_view name,
                 std::string_view extension, const XmlNode* element, Load load) {
    // Failed loads are not recorded, so a later call with the same name tries again.
    if (const auto found = names.find(name); found != names.end())
        return found->second;
    std::string key(name); // name may view bytes that the nested loads move

    std::unique_ptr<XMLHelper> holder; // on the heap: its parse pool is large, loads nest
    const PuppetRegistry::LoadGuard loading(key, extension);
    // Refused for a cycle or too deep a chain; the guard has already printed why.
    if (!loading.entered())
        return -1;
    if (!element) {
        holder = std::make_unique<XMLHelper>();
        XmlNode* root = nullptr;
        // Without an element the file is parsed into holder, which lives until this function
        // returns, past load's use of the element.
        if (!loadXmlFile(name, root, *holder, extension) || !root)
            return -1;
        element = root;
    }
    auto object = std::make_unique<Object>();
    // A refusal discards the half-loaded object, and neither an index nor a name is recorded.
    if (!load(*object, element))
        return -1;
    // Nested loads may have grown the store meanwhile: the index is taken now.
    const auto index = static_cast<int32_t>(store.size());
    store.push_back(std::move(object));
    names.emplace(std::move(key), index);
    return index;
}

template <class Object>
const Object* at(const std::vector<std::unique_ptr<Object>>& store, int32_t index) {
    // -1 and every index past the end, including all of them after clear, give null.
    if (index < 0 || static_cast<size_t>(index) >= store.size())
        return nullptr;
    return store[static_cast<size_t>(index)].get();
}

} // namespace

PuppetRegistry::~PuppetRegistry() {
    clearStores();
}

PuppetRegistry& PuppetRegistry::instance() {
    // Built on first use and destroyed at exit, when its destructor clears the stores.
    static PuppetRegistry registry;
    return registry;
}

int32_t PuppetRegistry::loadPuppet(std::string_view name, const XmlNode* element) {
    PuppetRegistry& registry = instance();
    return loadOnce(registry.mPuppets, registry.mPuppetNames, name, "Puppet", element,
                    [](PuppetDefinition& puppet, const XmlNode* root) { return puppet.load(root); });
}

int32_t PuppetRegistry::loadAttachment(std::string_view name, const XmlNode* element) {
    PuppetRegistry& registry = instance();
    return loadOnce(registry.mAttachments, registry.mAttachmentNames, name, "PuppetAttachment",
                    element, [](PuppetAttachment& attachment, const XmlNode* root) {
                        return attachment.load(root);
                    });
}

int32_t PuppetRegistry::loadAnim(std::string_view name) {
    PuppetRegistry& registry = instance();
    return loadOnce(registry.mAnims, registry.mAnimNames, name, "PuppetAnim", nullptr,
                    [](PuppetAnim& anim, const XmlNode* root) { return anim.loadNodes(root); });
}

// Loads each Attachment child that has a name and skips other children. A name already loaded
// keeps its first definition, and a single attachment that fails still leaves the result true.
bool PuppetRegistry::loadAttachmentsFile(std::string_view name) {
    const auto holder = std::make_unique<XMLHelper>();
    XmlNode* root = nullptr;
    if (!loadXmlFile(name, root, *holder, "xml") || !root)
        return false;
    std::string attachmentName;
    for (const XmlNode* child = root->first_node(); child; child = child->next_sibling())
        if (xmlNameEquals(child, "Attachment") && xmlAttrString(child, "name", attachmentName))
            loadAttachment(attachmentName, child);
    return true;
}

int32_t PuppetRegistry::intern(NameMap& names, std::string_view name) {
    if (const auto found = names.find(name); found != names.end())
        return found->second;
    // A new name takes the next free id: with 3 names stored, the fourth gets 3. Names are never
    // removed until clear.
    const auto next = static_cast<int32_t>(names.size());
    return names.emplace(std::string(name), next).first->second;
}

int32_t PuppetRegistry::boneIndex(std::string_view name) {
    return intern(instance().mBoneNames, name);
}

int32_t PuppetRegistry::categoryIndex(std::string_view name) {
    return intern(instance().mCategoryNames, name);
}

const PuppetDefinition* PuppetRegistry::getPuppet(int32_t index) {
    return at(instance().mPuppets, index);
}

const PuppetAttachment* PuppetRegistry::getAttachment(int32_t index) {
    return at(instance().mAttachments, index);
}

const PuppetAnim* PuppetRegistry::getAnim(int32_t index) {
    return at(instance().mAnims, index);
}

int32_t PuppetRegistry::puppetCount() {
    return static_cast<int32_t>(instance().mPuppets.size());
}

int32_t PuppetRegistry::attachmentCount() {
    return static_cast<int32_t>(instance().mAttachments.size());
}

int32_t PuppetRegistry::animCount() {
    return static_cast<int32_t>(instance().mAnims.size());
}

std::string PuppetRegistry::nameOf(const NameMap& names, int32_t index) {
    // Linear search over the map; an index that no name holds gives an empty string.
    for (const auto& [name, stored] : names)
        if (stored == index)
            return name;
    return {};
}

std::string PuppetRegistry::attachmentName(int32_t index) {
    return nameOf(instance().mAttachmentNames, index);
}

std::string PuppetRegistry::animName(int32_t index) {
    return nameOf(instance().mAnimNames, index);
}

std::string PuppetRegistry::boneName(int32_t id) {
    return nameOf(instance().mBoneNames, id);
}

std::string PuppetRegistry::categoryName(int32_t id) {
    return nameOf(instance().mCategoryNames, id);
}

std::string PuppetRegistry::puppetName(int32_t index) {
    return nameOf(instance().mPuppetNames, index);
}

PuppetRegistry::LoadGuard::LoadGuard(std::string_view name, std::string_view extension) {
    std::vector<std::string>& loading = instance().mLoading;
    std::string file(name);
    file.append(".").append(extension);
    const auto found = std::find(loading.begin(), loading.end(), file);
    const bool cycle = found != loading.end();
    // Example: loading holds a.Puppet and b.PuppetAttachment when a.Puppet comes again, so the
    // chain printed is a.Puppet -> b.PuppetAttachment -> a.Puppet.
    if (cycle || loading.size() >= cMaxLoadDepth) {
        std::string chain;
        for (auto link = cycle ? found : loading.begin(); link != loading.end(); ++link)
            chain.append(*link).append(" -> ");
        chain.append(file);
        std::printf("WARNING: %s, not loaded: %s\n",
                    cycle ? "content names itself" : "content nested too deeply", chain.c_str());
        return;
    }
    // The file stays on the stack until this guard's destructor pops it.
    loading.push_back(std::move(file));
    mEntered = true;
}

PuppetRegistry::LoadGuard::~LoadGuard() {
    // Guards live in nested scopes, so the entry on top is this guard's own.
    if (mEntered)
        instance().mLoading.pop_back();
}

void PuppetRegistry::clear() {
    instance().clearStores();
}

void PuppetRegistry::clearStores() {
    // Stores and name maps are emptied together, so the next load of any name starts again at
    // index 0.
    mPuppets.clear();
    mAttachments.clear();
    mAnims.clear();
    mPuppetNames.clear();
    mAttachmentNames.clear();
    mAnimNames.clear();
    mBoneNames.clear();
    mCategoryNames.clear();
}
