// Draws the placeholder art of the sample content: every ".png" that the
// XML files, puppet files (".Puppet", ".PuppetAttachment") and particle files (".plist") in the
// data folder name gets a simple, clear image (a shape in its team's colour with a symbol of
// its own that reads the same mirrored; a civ's emblems its own symbol), written at its size
// in points and again as an "-hd" file at twice the pixels. Unit
// and part images and the avatar packs' pictures also get their "_Color" layer (a white band
// the game and the pages tint with the player's colour). A click mask ("_Mask") is the unit
// disc's silhouette, once, at its size in points: touches compare mask pixels with points one
// to one.
// The digits font "number.fnt", the notice font "BigNotify.fnt" and the
// flyout fonts ("damageflyout.fnt", "healingflyout.fnt", "scoreflyout.fnt")
// with their page images come along for labels, and the interface's
// buttons, tooltip indicators and panels, the game scene's HUD, the health
// bars and the beam's mask are drawn from lists of their own; the pages'
// background, loading screen and the team page's create button go to the
// "html" folder beside the data, and the avatar of an opponent not known yet
// ("UI/Avatars/UnknownAvatar.jpg") to the data.
//
// The action effects' one-part placeholder puppets come first (a "Play" animation,
// and "Ability" where an effect plays it; the victory units' debuff layers and the
// aura overlays with their stages and idles; every effect the playback plays by
// name; the protos' deploy effect groups, each holding a puppet of its name), then
// their images with the rest (the sprite sheets as frames of what they show);
// the images the code names itself (shards, crosses, smoke, the knockback
// mark) are drawn from a list of their own.
//
// Usage: make-sample-art DATA_FOLDER [PREFIX...]. With prefixes, only the
// puppets and content images whose paths start with one of them are written
// (nothing of the interface, fonts or pages). Runs the same way every time, so
// the committed output only changes when the content or this tool changes.
// `--help` prints the usage; any other argument that begins with a dash prints
// it and exits with code 2, writing nothing.

#include "rules/action/PlaybackEffects.h"
#include "tools/arguments/PlainArguments.h"

#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Color {
    uint8_t r, g, b;
};

class Canvas {
public:
    Canvas(int width, int height)
        : width(width), height(height), pixels(size_t(width) * height * 4) {}

    // Blends a colour over the pixel with coverage 0..1.
    void blend(int x, int y, Color c, float coverage, uint8_t alpha = 255) {
        if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0)
            return;
        uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
        const float a = std::min(1.0f, coverage) * alpha / 255.0f;
        const float under = p[3] / 255.0f;
        const float out = a + under * (1 - a);
        const auto mix = [&](uint8_t top, uint8_t bottom) {
            return uint8_t(
                std::lround((top * a + bottom * under * (1 - a)) / std::max(out, 1e-6f)));
        };
        p[0] = mix(c.r, p[0]);
        p[1] = mix(c.g, p[1]);
        p[2] = mix(c.b, p[2]);
        p[3] = uint8_t(std::lround(out * 255));
    }

    // Fills the pixels for which inside(x, y) gives a signed distance < 0,
    // antialiased over one pixel.
    template <class Shape> void fill(Shape distance, Color c, uint8_t alpha = 255) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                blend(x, y, c, 0.5f - distance(x + 0.5f, y + 0.5f), alpha);
    }

    // A ".jpg" path is written as JPEG (without alpha), any other as PNG.
    bool save(const fs::path& path) const {
        fs::create_directories(path.parent_path());
        if (path.extension() == ".jpg")
            return stbi_write_jpg(path.string().c_str(), width, height, 4, pixels.data(), 90) != 0;
        return stbi_write_png(path.string().c_str(), width, height, 4, pixels.data(), width * 4) !=
               0;
    }

    int width;
    int height;
    std::vector<uint8_t> pixels;
};

class Font {
public:
    bool load() {
        std::ifstream in(kFontFile, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !data.empty() &&
               stbtt_InitFont(&info, reinterpret_cast<const unsigned char*>(data.data()), 0);
    }

    // Draws the text centred on (cx, cy) at a pixel height.
    void draw(Canvas& canvas, const std::string& text, float cx, float cy, float height, Color c) {
        const float scale = stbtt_ScaleForPixelHeight(&info, height);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        float width = 0;
        for (char ch : text) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&info, ch, &advance, &bearing);
            width += advance * scale;
        }
        float x = cx - width / 2;
        const float baseline = cy + (ascent + descent) * scale / 2;
        for (char ch : text) {
            int w = 0, h = 0, xoff = 0, yoff = 0;
            unsigned char* bitmap =
                stbtt_GetCodepointBitmap(&info, scale, scale, ch, &w, &h, &xoff, &yoff);
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i)
                    canvas.blend(int(std::lround(x)) + xoff + i,
                                 int(std::lround(baseline)) + yoff + j, c,
                                 bitmap[j * w + i] / 255.0f);
            stbtt_FreeBitmap(bitmap, nullptr);
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&info, ch, &advance, &bearing);
            x += advance * scale;
        }
    }

    // The glyph of a character as coverage, with its metrics at a height.
    struct Glyph {
        int width = 0, height = 0, xoff = 0, yoff = 0, advance = 0;
        std::vector<uint8_t> coverage;
    };
    Glyph glyph(int ch, float height) {
        const float scale = stbtt_ScaleForPixelHeight(&info, height);
        Glyph g;
        unsigned char* bitmap = stbtt_GetCodepointBitmap(&info, scale, scale, ch, &g.width,
                                                         &g.height, &g.xoff, &g.yoff);
        g.coverage.assign(bitmap, bitmap + g.width * g.height);
        stbtt_FreeBitmap(bitmap, nullptr);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, ch, &advance, &bearing);
        g.advance = int(std::lround(advance * scale));
        return g;
    }
    int ascent(float height) {
        int a = 0, d = 0, g = 0;
        stbtt_GetFontVMetrics(&info, &a, &d, &g);
        return int(std::lround(a * stbtt_ScaleForPixelHeight(&info, height)));
    }

    stbtt_fontinfo info{};
    std::vector<char> data;
};

// Team colours by civ folder.
Color teamColor(const std::string& path) {
    static const std::map<std::string, Color> colors = {
        {"Humans", {52, 110, 214}},  {"Orcs", {66, 160, 62}}, {"Darkelves", {138, 70, 190}},
        {"Dwarves", {200, 120, 40}}, {"Kx4a", {200, 60, 60}}, {"Effects", {235, 200, 60}},
    };
    for (const auto& [folder, color] : colors) {
        if (path.find(folder + "/") != std::string::npos)
            return color;
    }
    return Color{150, 150, 150};
}

Color darker(Color c) {
    return Color{uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2)};
}

enum class Kind { Unit, Portrait, LargePortrait, Effect, ColorLayer, Mask };

// The placeholder effect puppets, with whether an effect plays "Ability" on
// them and, for overlays that stay on a unit, the states they play beside
// "Play"; one that shows an attachment registered elsewhere names it. One
// that settles comes in with "Play" and then holds still and solid in its
// other states (the end of a match stays on the screen), where the others
// flash through the impact animation in all of them.
struct EffectPuppet {
    std::string path;
    bool ability;
    std::vector<const char*> states = {};
    std::string attachment = {};
    bool settles = false;
};
const std::vector<EffectPuppet>& effectPuppets() {
    static const std::vector<EffectPuppet> puppets = {
        {"Effects/ArrowHit", false},           {"Effects/AxeHit", false},
        {"Effects/WitchHit", false},           {"Effects/LightningBig", false},
        {"Effects/MeleeSlash01", true},        {"Effects/MeleeSlashBig01", false},
        {"Effects/SoulLeech01", false},        {"Effects/CrystalDestruction01", false},
        {"Effects/CorpseStomp01", false},      {"Effects/ReviveBack01", false},
        {"Effects/ReviveFront01", false},      {"Civ/Humans/KnightSlash", false},
        {"Civ/Orcs/GrenadeBlast", false},      {"Civ/Orcs/Effects/CorpseStompBR01", false},
        {"Civ/Orcs/Effects/Typhoon01", false}, {"Civ/KX4/Effects/CorpseStompAP01", false},
    };
    static const std::vector<EffectPuppet> all = [] {
        std::vector<EffectPuppet> list = puppets;
        // A victory unit's two debuff layers: two stages and their ends.
        for (const char* path : {"Effects/CrystalDebuffFront01", "Effects/CrystalDebuff01"})
            list.push_back({path, false, {"Idle", "Play2", "Idle2", "Death", "Death2"}});
        // The aura overlays the settings name.
        for (const char* name :
             {"ArmorDebuff", "Beer", "Bloodrage", "BloodrageUpgraded", "Highlight", "KnockedOut",
              "Power", "PowerSmall", "PowerUpgraded", "PremiumCrystalSpikes", "PremiumDefense",
              "PremiumPower", "PremiumResist", "PremiumVictoryDamageAdd",
              "PremiumVictoryDamageSubtract", "Shields", "Spotted", "Weaken"})
            list.push_back(
                {std::string("Effects/Auras/") + name, true, {"Idle", "Select", "Death"}});
        // The end of a match: the outcome's effect, and its text showing the
        // text attachment the game registers from its options.
        for (const char* name : {"TutorialEnd01", "VictoryChallenge01", "Victory01", "Defeated01"})
            list.push_back({std::string("Effects/") + name, false, {"Idle"}, {}, true});
        const std::pair<const char*, const char*> texts[] = {
            {"TutorialEndTextProgrammatic", "VictoryFX_TextProgrammaticChallenge"},
            {"VictoryTextProgrammaticChallenge", "VictoryFX_TextProgrammaticChallenge"},
            {"VictoryTextProgrammatic", "VictoryFX_TextProgrammatic"},
            {"DefeatedTextProgrammatic", "DefeatedFX_DefeatedTextProgrammatic"}};
        for (const auto& [name, attachment] : texts)
            list.push_back({std::string("Effects/") + name, false, {"Idle"}, attachment, true});
        // Every other effect the playback plays by name, but those drawn by
        // hand (the chest's doors, the teleporter's flash).
        const std::set<std::string> byHand = {playback_effects::cChestDoor,
                                              playback_effects::cChestDoorKx4,
                                              playback_effects::cTeleport};
        for (const char* path : playback_effects::cPuppets) {
            const bool listed = std::any_of(list.begin(), list.end(), [&](const EffectPuppet& p) {
                return p.path == path;
            });
            if (!listed && byHand.count(path) == 0)
                list.push_back({path, false});
        }
        return list;
    }();
    return all;
}

// The deploy effect groups the protos name ("DeployEffect" in
// database.xml), each a group of one placeholder puppet of its own name.
std::vector<std::string> deployEffectGroups(const fs::path& data) {
    std::ifstream in(data / "database.xml");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::set<std::string> names;
    const std::regex element(R"(<DeployEffect>\s*([A-Za-z0-9_/\-]+)\s*</DeployEffect>)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), element);
         it != std::sregex_iterator(); ++it)
        names.insert((*it)[1].str());
    return {names.begin(), names.end()};
}

// The effect images the code names (no content file does).
const std::vector<std::string>& codeEffectImages() {
    static const std::vector<std::string> images = {
        "CrystalShard.png",
        "CrystalShard_Color.png",
        "HealingCross.png",
        "NinjaSmoke_Top.png",
        "NinjaSmoke_Bottom.png",
        "DeploySmoke_Top.png",
        "DeploySmoke_Bottom.png",
        "Knockback_Effect.png",
        // The end-of-match text attachments' textures, which each
        // language's Localized.cfg names: the outcome in its words.
        "Effects/VictoryFX_TextProgrammaticChallenge.png",
        "Effects/VictoryFX_TextProgrammatic.png",
        "Effects/DefeatedFX_DefeatedTextProgrammatic.png",
        "Effects/VictoryFX_TextProgrammaticChallenge_de.png",
        "Effects/VictoryFX_TextProgrammatic_de.png",
        "Effects/DefeatedFX_DefeatedTextProgrammatic_de.png",
    };
    return images;
}

// One part showing its own image, flashing through the impact animation.
std::string effectPuppetText(const EffectPuppet& puppet) {
    std::string text = "<!-- Placeholder effect written by make-sample-art. -->\n<Puppet>\n";
    text += "  <SizeX>64</SizeX>\n  <SizeY>64</SizeY>\n";
    std::string attachment = puppet.attachment;
    if (attachment.empty()) {
        attachment = puppet.path;
        text += "  <Attachments>\n    <Attachment name=\"" + attachment + "\" textureName=\"" +
                puppet.path + ".png\"/>\n  </Attachments>\n";
    }
    text += "  <Part type=\"Torso\" bone=\"Body\" defaultAttachment=\"" + attachment + "\"/>\n";
    const std::string play = puppet.settles ? "Anims/Effect/Arrive" : "Anims/Effect/Impact";
    const std::string rest = puppet.settles ? "Anims/Effect/Hold" : "Anims/Effect/Impact";
    text += "  <Anim type=\"Play\" name=\"" + play + "\"/>\n";
    if (puppet.ability)
        text += "  <Anim type=\"Ability\" name=\"Anims/Effect/Impact\"/>\n";
    for (const char* state : puppet.states)
        text += "  <Anim type=\"" + std::string(state) + "\" name=\"" + rest + "\"/>\n";
    return text + "</Puppet>\n";
}

Kind kindOf(const std::string& path) {
    const std::string stem = fs::path(path).stem().string();
    if (stem.ends_with("_Mask"))
        return Kind::Mask;
    if (stem.ends_with("_LargePortrait"))
        return Kind::LargePortrait;
    if (stem.ends_with("_Portrait"))
        return Kind::Portrait;
    if (path.starts_with("Effects/") || path.find("/Effects/") != std::string::npos ||
        std::find(codeEffectImages().begin(), codeEffectImages().end(), path) !=
            codeEffectImages().end())
        return Kind::Effect;
    if (path.starts_with("UI/Avatars/"))
        return Kind::Portrait;
    return Kind::Unit;
}

// The items a rack holds as plain sprites (no puppet): drawn at a rack
// slot's size, so that neighbours do not overlap and the rack's row stays on
// the board. Their colour layers and sheet cells follow.
bool isRackItem(const std::string& path) {
    static const std::set<std::string> items = {
        "Civ/Humans/Armor",  "Civ/Humans/Helm",  "Civ/Humans/Inspiration",
        "Civ/Humans/Scroll", "Civ/Humans/Sword", "Civ/Orcs/Axe",
        "Civ/Orcs/Beer",     "Civ/Orcs/Cleaver", "Civ/Orcs/Typhoon", "Civ/Humans/Potion",
        "Civ/Orcs/Hide",     "Civ/Orcs/Charm",   "Civ/Darkelves/Dagger", "Civ/Darkelves/Cloak",
        "Civ/Darkelves/Nightfall", "Civ/Darkelves/Bolt", "Civ/Dwarves/Hammer", "Civ/Dwarves/Plate",
        "Civ/Dwarves/Quake", "Civ/Dwarves/Shot", "Civ/Darkelves/Amulet", "Civ/Darkelves/Elixir",
        "Civ/Dwarves/Runestone", "Civ/Dwarves/Ale"};
    return items.count(path.substr(0, path.rfind('.'))) != 0;
}

int sizeOf(Kind kind, const std::string& path = "") {
    if ((kind == Kind::Unit || kind == Kind::ColorLayer) && isRackItem(path))
        return 40;
    // An avatar's colour layer lies over the avatar.
    if (kind == Kind::ColorLayer && path.starts_with("UI/Avatars/"))
        return sizeOf(Kind::Portrait);
    switch (kind) {
    case Kind::Portrait:
        return 48;
    case Kind::LargePortrait:
        return 96;
    default:
        return 64;
    }
}

// Symbols drawn on units, items and premium squares in place of letters: a
// union of simple shapes in a box of -1..1 (y downward), most of them the
// same mirrored, since the second player's puppets are drawn mirrored.
struct Point {
    float x, y;
};

struct Prim {
    enum Kind { Polygon, Circle, Ring, Segment } kind;
    std::vector<Point> points; // polygon corners, or a segment's two ends
    float r = 0;               // circle or ring radius, half a segment's or ring's width
    float w = 0;               // ring width (half)
    bool cut = false;          // removes its area from what comes before
};

Prim poly(std::vector<Point> points, bool cut = false) {
    return {Prim::Polygon, std::move(points), 0, 0, cut};
}
Prim circle(float x, float y, float r, bool cut = false) {
    return {Prim::Circle, {{x, y}}, r, 0, cut};
}
Prim ring(float x, float y, float r, float w) {
    return {Prim::Ring, {{x, y}}, r, w, false};
}
Prim segment(float ax, float ay, float bx, float by, float r, bool cut = false) {
    return {Prim::Segment, {{ax, ay}, {bx, by}}, r, 0, cut};
}

float polygonDistance(const std::vector<Point>& v, Point p) {
    float d = (p.x - v[0].x) * (p.x - v[0].x) + (p.y - v[0].y) * (p.y - v[0].y);
    float sign = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const Point e{v[j].x - v[i].x, v[j].y - v[i].y};
        const Point w{p.x - v[i].x, p.y - v[i].y};
        const float t = std::clamp((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.0f, 1.0f);
        const Point b{w.x - e.x * t, w.y - e.y * t};
        d = std::min(d, b.x * b.x + b.y * b.y);
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            sign = -sign;
    }
    return sign * std::sqrt(d);
}

float primDistance(const Prim& prim, Point p) {
    switch (prim.kind) {
    case Prim::Polygon:
        return polygonDistance(prim.points, p);
    case Prim::Circle:
        return std::hypot(p.x - prim.points[0].x, p.y - prim.points[0].y) - prim.r;
    case Prim::Ring:
        return std::fabs(std::hypot(p.x - prim.points[0].x, p.y - prim.points[0].y) - prim.r) -
               prim.w;
    case Prim::Segment: {
        const Point a = prim.points[0], b = prim.points[1];
        const Point e{b.x - a.x, b.y - a.y}, w{p.x - a.x, p.y - a.y};
        const float t = std::clamp((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.0f, 1.0f);
        return std::hypot(w.x - e.x * t, w.y - e.y * t) - prim.r;
    }
    }
    return 1;
}

using Symbol = std::vector<Prim>;

float symbolDistance(const Symbol& symbol, Point p) {
    float d = 1e9f;
    for (const Prim& prim : symbol)
        d = prim.cut ? std::max(d, -primDistance(prim, p)) : std::min(d, primDistance(prim, p));
    return d;
}

// A five-pointed star of outer radius r, point up.
Prim star(float r, float inner = 0.45f, float cy = 0) {
    std::vector<Point> points;
    for (int i = 0; i < 10; ++i) {
        const float a = float(M_PI) * (-0.5f + i / 5.0f);
        const float radius = i % 2 == 0 ? r : r * inner;
        points.push_back({radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return poly(points);
}

// The symbols by name: units and items by their image's stem, premium
// squares by their kind.
const std::map<std::string, Symbol>& symbols() {
    static const std::map<std::string, Symbol> table = {
        // An upright sword.
        {"Sword",
         {poly({{-0.12f, -0.85f}, {0, -1.0f}, {0.12f, -0.85f}, {0.12f, 0.35f}, {-0.12f, 0.35f}}),
          segment(-0.45f, 0.38f, 0.45f, 0.38f, 0.09f), segment(0, 0.4f, 0, 0.8f, 0.08f),
          circle(0, 0.88f, 0.12f)}},
        // A shield with a ridge.
        {"Shield",
         {poly({{-0.7f, -0.8f}, {0.7f, -0.8f}, {0.7f, 0.0f}, {0, 0.9f}, {-0.7f, 0.0f}}),
          segment(0, -0.6f, 0, 0.55f, 0.1f, true)}},
        // An arrow pointing up, fletched.
        {"Arrow",
         {poly({{0, -0.95f}, {0.35f, -0.45f}, {-0.35f, -0.45f}}), segment(0, -0.5f, 0, 0.75f, 0.09f),
          poly({{0, 0.45f}, {0.35f, 0.85f}, {0.35f, 0.6f}, {0, 0.25f}}),
          poly({{0, 0.45f}, {-0.35f, 0.85f}, {-0.35f, 0.6f}, {0, 0.25f}})}},
        // A cross of healing.
        {"Cross", {segment(0, -0.75f, 0, 0.75f, 0.22f), segment(-0.75f, 0, 0.75f, 0, 0.22f)}},
        {"Star", {star(0.95f)}},
        // A double-bladed axe on its haft.
        {"Axe",
         {segment(0, -0.9f, 0, 0.9f, 0.09f),
          poly({{0.08f, -0.6f}, {0.75f, -0.85f}, {0.75f, 0.15f}, {0.08f, -0.1f}}),
          poly({{-0.08f, -0.6f}, {-0.75f, -0.85f}, {-0.75f, 0.15f}, {-0.08f, -0.1f}})}},
        // A crown of three points.
        {"Crown",
         {poly({{-0.8f, 0.55f}, {-0.8f, -0.55f}, {-0.4f, -0.05f}, {0, -0.8f}, {0.4f, -0.05f},
                {0.8f, -0.55f}, {0.8f, 0.55f}}),
          circle(0, -0.82f, 0.12f), circle(-0.8f, -0.58f, 0.1f), circle(0.8f, -0.58f, 0.1f)}},
        // A pointed hat with a wide brim.
        {"Hat",
         {poly({{0, -0.95f}, {0.4f, 0.45f}, {-0.4f, 0.45f}}), segment(-0.85f, 0.5f, 0.85f, 0.5f, 0.14f)}},
        // A round bomb with its fuse and spark.
        {"Bomb",
         {circle(0, 0.2f, 0.6f), segment(0, -0.4f, 0, -0.7f, 0.12f), circle(0, -0.85f, 0.13f)}},
        // A ghost: a dome with a wavy hem and two eyes.
        {"Ghost",
         {circle(0, -0.25f, 0.6f),
          poly({{-0.6f, -0.25f}, {0.6f, -0.25f}, {0.6f, 0.85f}, {0.3f, 0.6f}, {0, 0.85f},
                {-0.3f, 0.6f}, {-0.6f, 0.85f}}),
          circle(-0.22f, -0.3f, 0.13f, true), circle(0.22f, -0.3f, 0.13f, true)}},
        // A gash, and a shorter one below it: the mark of a badly hurt unit.
        {"Wound",
         {segment(-0.85f, -0.45f, -0.35f, -0.05f, 0.13f), segment(-0.35f, -0.05f, 0.0f, -0.4f, 0.13f),
          segment(0.0f, -0.4f, 0.35f, 0.15f, 0.13f), segment(0.35f, 0.15f, 0.85f, -0.1f, 0.13f),
          segment(-0.45f, 0.5f, 0.0f, 0.35f, 0.1f), segment(0.0f, 0.35f, 0.4f, 0.6f, 0.1f)}},
        // A crystal: a tall hexagon with a facet line.
        {"Crystal",
         {poly({{0, -1.0f}, {0.55f, -0.45f}, {0.55f, 0.45f}, {0, 1.0f}, {-0.55f, 0.45f},
                {-0.55f, -0.45f}}),
          segment(0, -0.75f, 0, 0.75f, 0.05f, true)}},
        // The crystal cracked: two cracks through it.
        {"CrystalCracked",
         {poly({{0, -1.0f}, {0.55f, -0.45f}, {0.55f, 0.45f}, {0, 1.0f}, {-0.55f, 0.45f},
                {-0.55f, -0.45f}}),
          segment(-0.55f, -0.2f, -0.1f, 0.05f, 0.07f, true), segment(-0.1f, 0.05f, 0.1f, -0.25f, 0.07f, true),
          segment(0.1f, -0.25f, 0.55f, 0.1f, 0.07f, true), segment(0.0f, 0.35f, 0.35f, 0.65f, 0.06f, true)}},
        // The crystal broken: a stump and fallen shards.
        {"CrystalBroken",
         {poly({{-0.55f, 0.45f}, {-0.55f, 0.0f}, {-0.2f, -0.3f}, {0.05f, 0.05f}, {0.3f, -0.2f},
                {0.55f, 0.1f}, {0.55f, 0.45f}, {0, 1.0f}}),
          poly({{-0.8f, -0.6f}, {-0.55f, -0.85f}, {-0.45f, -0.5f}}),
          poly({{0.5f, -0.9f}, {0.8f, -0.7f}, {0.55f, -0.45f}})}},
        // A breastplate.
        {"Armor",
         {poly({{-0.75f, -0.7f}, {-0.3f, -0.8f}, {0, -0.55f}, {0.3f, -0.8f}, {0.75f, -0.7f},
                {0.6f, 0.85f}, {-0.6f, 0.85f}})}},
        // A helm: a dome with a visor slit.
        {"Helm",
         {circle(0, 0, 0.75f), poly({{-0.75f, 0}, {0.75f, 0}, {0.75f, 0.8f}, {-0.75f, 0.8f}}),
          segment(-0.45f, 0.15f, 0.45f, 0.15f, 0.1f, true), segment(0, 0.15f, 0, 0.6f, 0.08f, true)}},
        // A scroll: a sheet between two rolls.
        {"Scroll",
         {poly({{-0.55f, -0.6f}, {0.55f, -0.6f}, {0.55f, 0.6f}, {-0.55f, 0.6f}}),
          segment(-0.75f, -0.7f, 0.75f, -0.7f, 0.16f), segment(-0.75f, 0.7f, 0.75f, 0.7f, 0.16f),
          segment(-0.3f, -0.2f, 0.3f, -0.2f, 0.06f, true), segment(-0.3f, 0.15f, 0.3f, 0.15f, 0.06f, true)}},
        // A tankard with a foam crown.
        {"Mug",
         {poly({{-0.5f, -0.45f}, {0.5f, -0.45f}, {0.45f, 0.85f}, {-0.45f, 0.85f}}),
          circle(-0.3f, -0.55f, 0.25f), circle(0.05f, -0.65f, 0.28f), circle(0.35f, -0.5f, 0.22f)}},
        // A round flask with a long neck and a cork.
        {"Flask",
         {circle(0, 0.35f, 0.58f), poly({{-0.2f, -0.6f}, {0.2f, -0.6f}, {0.2f, 0}, {-0.2f, 0}}),
          poly({{-0.28f, -0.95f}, {0.28f, -0.95f}, {0.28f, -0.65f}, {-0.28f, -0.65f}}),
          segment(-0.3f, 0.35f, 0.3f, 0.35f, 0.08f, true)}},
        // A stretched pelt: a hide with four legs and lacing down its middle.
        {"Pelt",
         {poly({{-0.45f, -0.7f}, {0, -0.85f}, {0.45f, -0.7f}, {0.5f, 0.7f}, {0, 0.85f},
                {-0.5f, 0.7f}}),
          segment(-0.45f, -0.55f, -0.9f, -0.85f, 0.14f), segment(0.45f, -0.55f, 0.9f, -0.85f, 0.14f),
          segment(-0.5f, 0.55f, -0.9f, 0.85f, 0.14f), segment(0.5f, 0.55f, 0.9f, 0.85f, 0.14f),
          segment(0, -0.55f, 0, 0.55f, 0.07f, true)}},
        // A fang on a cord.
        {"Fang",
         {ring(0, -0.35f, 0.55f, 0.08f), poly({{-0.3f, 0.05f}, {0.3f, 0.05f}, {0.05f, 0.95f}})}},
        // A cleaver: a broad square blade on a short grip.
        {"Cleaver",
         {poly({{-0.6f, -0.85f}, {0.6f, -0.85f}, {0.6f, 0.25f}, {-0.6f, 0.25f}}),
          circle(0, -0.55f, 0.12f, true), segment(0, 0.25f, 0, 0.9f, 0.13f)}},
        // A storm: rings around an eye.
        {"Storm", {ring(0, 0, 0.8f, 0.1f), ring(0, 0, 0.5f, 0.1f), circle(0, 0, 0.2f)}},
        // A burst of light.
        {"Burst",
         {star(0.95f, 0.6f), segment(-0.9f, 0, 0.9f, 0, 0.06f), segment(0, -0.95f, 0, 0.95f, 0.06f)}},
        // A dagger: a slim curved blade over a small guard.
        {"Dagger",
         {poly({{0, -0.95f}, {0.2f, -0.55f}, {0.14f, 0.25f}, {-0.14f, 0.25f}, {-0.1f, -0.55f}}),
          segment(-0.4f, 0.3f, 0.4f, 0.3f, 0.09f), segment(0, 0.35f, 0, 0.8f, 0.09f),
          circle(0, 0.88f, 0.1f)}},
        // A crossbow seen from above: a bow across a stock, a bolt laid on it.
        {"Crossbow",
         {segment(0, -0.85f, 0, 0.9f, 0.1f), segment(-0.85f, -0.1f, 0, -0.5f, 0.09f),
          segment(0.85f, -0.1f, 0, -0.5f, 0.09f), segment(-0.85f, -0.1f, 0.85f, -0.1f, 0.03f),
          poly({{0, -1.0f}, {0.15f, -0.75f}, {-0.15f, -0.75f}})}},
        // A crescent moon.
        {"Moon", {poly({{0.1f, -0.9f}, {-0.45f, -0.6f}, {-0.7f, 0}, {-0.45f, 0.6f}, {0.1f, 0.9f},
                        {-0.15f, 0.45f}, {-0.25f, 0}, {-0.15f, -0.45f}})}},
        // A hooded cloak.
        {"Cloak",
         {circle(0, -0.5f, 0.35f),
          poly({{-0.35f, -0.55f}, {0.35f, -0.55f}, {0.75f, 0.9f}, {-0.75f, 0.9f}}),
          circle(0, -0.45f, 0.18f, true)}},
        // A war hammer: a heavy head on a long haft.
        {"Hammer",
         {poly({{-0.7f, -0.9f}, {0.7f, -0.9f}, {0.7f, -0.35f}, {-0.7f, -0.35f}}),
          segment(0, -0.35f, 0, 0.95f, 0.12f)}},
        // A gun: a long barrel on a stock.
        {"Gun",
         {segment(-0.9f, -0.35f, 0.7f, -0.35f, 0.14f),
          poly({{0.3f, -0.45f}, {0.95f, -0.45f}, {0.95f, 0.7f}, {0.6f, 0.7f}, {0.3f, 0.0f}}),
          circle(-0.9f, -0.35f, 0.16f)}},
        // A rune stone: a rounded slab with a carved mark.
        {"Rune",
         {poly({{-0.6f, -0.9f}, {0.6f, -0.9f}, {0.7f, 0.9f}, {-0.7f, 0.9f}}),
          segment(0, -0.6f, 0, 0.6f, 0.09f, true), segment(0, -0.3f, 0.35f, -0.6f, 0.08f, true),
          segment(0, 0.1f, -0.35f, -0.2f, 0.08f, true)}},
        // A plate cuirass with a crossbar of rivets.
        {"Plate",
         {poly({{-0.8f, -0.75f}, {0.8f, -0.75f}, {0.65f, 0.9f}, {-0.65f, 0.9f}}),
          segment(-0.55f, -0.1f, 0.55f, -0.1f, 0.08f, true), circle(-0.45f, 0.4f, 0.1f, true),
          circle(0.45f, 0.4f, 0.1f, true)}},
        // Cracks running out from a point: a quake.
        {"Quake",
         {segment(0, 0, -0.8f, -0.7f, 0.1f), segment(0, 0, 0.85f, -0.5f, 0.1f),
          segment(0, 0, 0.2f, 0.9f, 0.1f), segment(-0.4f, -0.35f, -0.8f, 0.1f, 0.08f),
          circle(0, 0, 0.22f)}},
        // A plain diamond, for images with no symbol of their own.
        {"Diamond", {poly({{0, -0.8f}, {0.6f, 0}, {0, 0.8f}, {-0.6f, 0}})}},
        // The premium squares.
        {"Power", {poly({{0, -0.9f}, {0.75f, 0.05f}, {0.3f, 0.05f}, {0.3f, 0.85f}, {-0.3f, 0.85f},
                         {-0.3f, 0.05f}, {-0.75f, 0.05f}})}},
        {"Defense",
         {poly({{-0.7f, -0.8f}, {0.7f, -0.8f}, {0.7f, 0.0f}, {0, 0.9f}, {-0.7f, 0.0f}}),
          segment(0, -0.6f, 0, 0.55f, 0.1f, true)}},
        {"Resist", {ring(0, 0, 0.75f, 0.14f), star(0.45f)}},
        {"Score", {star(0.95f)}},
        {"ScoreMultiplier",
         {segment(-0.65f, -0.65f, 0.65f, 0.65f, 0.2f), segment(-0.65f, 0.65f, 0.65f, -0.65f, 0.2f)}},
        {"VictoryDamageAdd",
         {poly({{0, -0.95f}, {0.4f, -0.5f}, {0.4f, 0.2f}, {0, 0.6f}, {-0.4f, 0.2f}, {-0.4f, -0.5f}}),
          segment(0.3f, 0.7f, 0.9f, 0.7f, 0.13f), segment(0.6f, 0.4f, 0.6f, 1.0f, 0.13f)}},
        {"VictoryDamageSubtract",
         {poly({{0, -0.95f}, {0.4f, -0.5f}, {0.4f, 0.2f}, {0, 0.6f}, {-0.4f, 0.2f}, {-0.4f, -0.5f}}),
          segment(0.3f, 0.7f, 0.9f, 0.7f, 0.13f)}},
        {"CrystalSpikes",
         {poly({{-0.9f, 0.7f}, {-0.6f, -0.5f}, {-0.3f, 0.7f}}),
          poly({{-0.3f, 0.7f}, {0, -0.95f}, {0.3f, 0.7f}}),
          poly({{0.3f, 0.7f}, {0.6f, -0.5f}, {0.9f, 0.7f}})}},
        {"Teleporter", {ring(0, 0, 0.82f, 0.1f), ring(0, 0, 0.52f, 0.1f), circle(0, 0, 0.22f)}},
        // Rails with their sleepers.
        {"SendTrain",
         {segment(-0.45f, -0.95f, -0.45f, 0.95f, 0.09f), segment(0.45f, -0.95f, 0.45f, 0.95f, 0.09f),
          segment(-0.75f, -0.6f, 0.75f, -0.6f, 0.08f), segment(-0.75f, 0, 0.75f, 0, 0.08f),
          segment(-0.75f, 0.6f, 0.75f, 0.6f, 0.08f)}},
        // The effects' own: a four-pointed glint.
        {"Spark",
         {poly({{0, -1.0f}, {0.18f, -0.18f}, {1.0f, 0}, {0.18f, 0.18f}, {0, 1.0f}, {-0.18f, 0.18f},
                {-1.0f, 0}, {-0.18f, -0.18f}})}},
        // A blade's sweep: a crescent opening downward.
        {"Slash", {circle(0, 0.1f, 0.85f), circle(0, 0.45f, 0.85f, true)}},
        // A skull: a dome and a jaw, two eyes and a nose cut out.
        {"Skull",
         {circle(0, -0.2f, 0.7f), poly({{-0.4f, 0.2f}, {0.4f, 0.2f}, {0.35f, 0.85f}, {-0.35f, 0.85f}}),
          circle(-0.28f, -0.15f, 0.18f, true), circle(0.28f, -0.15f, 0.18f, true),
          poly({{0, 0.1f}, {0.1f, 0.3f}, {-0.1f, 0.3f}}, true),
          segment(-0.12f, 0.6f, -0.12f, 0.9f, 0.05f, true), segment(0.12f, 0.6f, 0.12f, 0.9f, 0.05f, true)}},
        // A puff of smoke: three round clouds on a flat foot.
        {"Smoke",
         {circle(-0.45f, 0.2f, 0.4f), circle(0.45f, 0.2f, 0.4f), circle(0, -0.2f, 0.55f),
          poly({{-0.85f, 0.2f}, {0.85f, 0.2f}, {0.85f, 0.6f}, {-0.85f, 0.6f}})}},
        // A bolt of lightning.
        {"Bolt",
         {poly({{0.15f, -1.0f}, {0.55f, -1.0f}, {0.2f, -0.2f}, {0.55f, -0.2f}, {-0.3f, 1.0f},
                {-0.05f, 0.1f}, {-0.45f, 0.1f}})}},
        // Two links of a chain, one above the other.
        {"Chain", {ring(0, -0.4f, 0.45f, 0.12f), ring(0, 0.4f, 0.45f, 0.12f)}},
        // Two chevrons pointing up: raised, or pushed away.
        {"Chevrons",
         {segment(-0.7f, -0.05f, 0, -0.75f, 0.15f), segment(0, -0.75f, 0.7f, -0.05f, 0.15f),
          segment(-0.7f, 0.65f, 0, -0.05f, 0.15f), segment(0, -0.05f, 0.7f, 0.65f, 0.15f)}},
        // A locomotive seen from the front: cab, boiler face with its lamp,
        // buffers and the cow-catcher.
        {"Train",
         {poly({{-0.6f, -0.95f}, {0.6f, -0.95f}, {0.6f, 0.45f}, {-0.6f, 0.45f}}),
          circle(0, -0.05f, 0.38f, true), circle(0, -0.05f, 0.26f), circle(0, -0.65f, 0.12f, true),
          segment(-0.85f, 0.55f, 0.85f, 0.55f, 0.08f),
          poly({{-0.7f, 0.62f}, {0.7f, 0.62f}, {0.35f, 0.98f}, {-0.35f, 0.98f}})}},
        // A cog: a toothed wheel with a hole.
        {"Gear",
         {ring(0, 0, 0.55f, 0.2f), segment(0, -0.95f, 0, 0.95f, 0.16f),
          segment(-0.95f, 0, 0.95f, 0, 0.16f), segment(-0.67f, -0.67f, 0.67f, 0.67f, 0.16f),
          segment(-0.67f, 0.67f, 0.67f, -0.67f, 0.16f), circle(0, 0, 0.28f, true)}},
        // A chest: a box under its lid, with a lock.
        {"Chest",
         {poly({{-0.85f, -0.55f}, {0.85f, -0.55f}, {0.85f, 0.75f}, {-0.85f, 0.75f}}),
          segment(-0.85f, -0.1f, 0.85f, -0.1f, 0.06f, true), circle(0, -0.1f, 0.17f, true)}},
        // A speech bubble with its tail.
        {"Bubble",
         {circle(0, -0.15f, 0.75f), poly({{-0.05f, 0.4f}, {0.45f, 0.4f}, {-0.25f, 0.95f}})}},
        // A sword over a shield, for physical damage and defense icons in a
        // size that reads small.
        {"Blade", {segment(0, -0.85f, 0, 0.45f, 0.17f), segment(-0.5f, 0.45f, 0.5f, 0.45f, 0.13f),
                   segment(0, 0.5f, 0, 0.85f, 0.13f)}},
    };
    return table;
}

// A civ's own emblem ("Civ/Humans/Emblem.png", its large and player-card
// forms): the civ's symbol, or none for any other image.
const Symbol* emblemFor(const std::string& path) {
    static const std::map<std::string, std::string> byCiv = {
        {"Humans", "Shield"}, {"Orcs", "Fang"}, {"Darkelves", "Moon"}, {"Dwarves", "Hammer"},
        {"KX4", "Gear"}};
    const fs::path file(path);
    const std::string stem = file.stem().string();
    if (!path.starts_with("Civ/") ||
        (stem != "Emblem" && stem != "EmblemLarge" && stem != "PlayerCardEmblem"))
        return nullptr;
    const auto civ = byCiv.find(file.parent_path().filename().string());
    return civ != byCiv.end() ? &symbols().at(civ->second) : nullptr;
}

// The symbol of a unit or item image by its stem ("Knight", "Knight_Away"...).
const Symbol& symbolFor(const std::string& stem) {
    static const std::map<std::string, std::string> byUnit = {
        {"Knight", "Sword"},      {"Sword", "Sword"},         {"Archer", "Arrow"},
        {"Arrow", "Arrow"},       {"Cleric", "Cross"},        {"Wizard", "Star"},
        {"WizardBolt", "Star"},   {"WizardBolt2", "Star"},    {"WizardSpark", "Burst"},
        {"WizardSpark2", "Burst"}, {"Paladin", "Shield"},     {"Warrior", "Axe"},
        {"Axethrower", "Axe"},    {"Axe", "Axe"},             {"Chieftain", "Crown"},
        {"Witch", "Hat"},         {"WitchBolt", "Hat"},       {"Grenadier", "Bomb"},
        {"Grenade", "Bomb"},      {"GrenadeBlast", "Burst"},  {"Phantom", "Ghost"},
        {"Crystal", "Crystal"},   {"CrystalCracked", "CrystalCracked"},
        {"CrystalBroken", "CrystalBroken"},                   {"Armor", "Armor"},
        {"Helm", "Helm"},         {"Scroll", "Scroll"},       {"Beer", "Mug"},
        {"Cleaver", "Cleaver"},   {"Typhoon", "Storm"},       {"Potion", "Flask"},       {"Inspiration", "Burst"},
        {"Hide", "Pelt"},         {"Charm", "Fang"},
        {"Shade", "Dagger"},      {"Dagger", "Dagger"},       {"Crossbowman", "Crossbow"},
        {"Bolt", "Arrow"},        {"Priestess", "Moon"},      {"Cloak", "Cloak"},
        {"Nightfall", "Moon"},    {"Ironguard", "Hammer"},    {"Hammer", "Hammer"},
        {"Gunner", "Gun"},        {"Shot", "Bomb"},           {"Runesmith", "Rune"},
        {"Plate", "Plate"},       {"Quake", "Quake"},         {"Amulet", "Resist"},
        {"Elixir", "Flask"},      {"Runestone", "Star"},      {"Ale", "Mug"},
        {"KnightSlash", "Sword"},   {"Shield", "Shield"},      {"Spotted", "Arrow"},
        {"Weaken", "Storm"},        {"Bloodrage", "Burst"},    {"BloodrageStrong", "Burst"},
        // The effects that units, items and the board play.
        {"ArmorBuster01", "Burst"},  {"APSpawn01", "Ghost"},   {"CorpseStompAP01", "Skull"},
        {"CorpseStompBR01", "Skull"}, {"CorpseStomp01", "Skull"}, {"SpikeDamage01", "CrystalSpikes"},
        {"Typhoon01", "Storm"},      {"WitchCorpseExplosion01", "Burst"},
        {"WitchCorpseExplosionBig01", "Burst"}, {"CrystalShard", "Crystal"},
        {"CrystalShard_Color", "Crystal"}, {"DeploySmoke_Top", "Smoke"},
        {"DeploySmoke_Bottom", "Smoke"}, {"NinjaSmoke_Top", "Smoke"}, {"NinjaSmoke_Bottom", "Smoke"},
        {"ArrowHit", "Arrow"},       {"AxeHit", "Axe"},        {"CrystalDestruction01", "CrystalBroken"},
        {"Defeated01", "Skull"},     {"DefeatedFX_DefeatedTextProgrammatic", "Skull"},
        {"EquipWeapon", "Sword"},    {"GearUpgrade01", "Chevrons"}, {"LightningBig", "Bolt"},
        {"MeleeSlash01", "Slash"},   {"MeleeSlashBig01", "Slash"}, {"ReviveBack01", "Spark"},
        {"ReviveFront01", "Spark"},  {"SoulLeech01", "Ghost"}, {"SwordGlow", "Sword"},
        {"SwordSwipe", "Slash"},     {"Teleport01", "Teleporter"}, {"Train", "Train"},
        {"TutorialEnd01", "Star"},   {"Victory01", "Crown"},   {"VictoryChallenge01", "Crown"},
        {"VictoryFX_TextProgrammatic", "Crown"}, {"VictoryFX_TextProgrammaticChallenge", "Crown"},
        {"WitchHit", "Hat"},         {"WitchLink", "Chain"},   {"WitchLink2", "Chain"},
        {"WraithSpawn01", "Ghost"},  {"HealingCross", "Cross"}, {"Knockback_Effect", "Chevrons"},
    };
    std::string name = stem;
    for (const char* suffix : {"_LargePortrait", "_Portrait", "_Away"})
        if (name.ends_with(suffix))
            name.resize(name.size() - std::string(suffix).size());
    const auto unit = byUnit.find(name);
    const auto found = symbols().find(unit != byUnit.end() ? unit->second : name);
    return found != symbols().end() ? found->second : symbols().at("Diamond");
}

// Fills the symbol centred on (cx, cy) with a half-size of radius pixels.
void drawSymbol(Canvas& canvas, const Symbol& symbol, float cx, float cy, float radius, Color c,
                uint8_t alpha = 255) {
    canvas.fill(
        [&](float x, float y) {
            return symbolDistance(symbol, {(x - cx) / radius, (y - cy) / radius}) * radius;
        },
        c, alpha);
}

// The avatar packs' pictures (and the packs' own icons) by their stem: a
// colour per pack and a symbol per picture, each the same mirrored.
struct Avatar {
    Color color;
    const char* symbol;
};
const Avatar* avatarFor(const std::string& stem) {
    static const Color council{70, 110, 190}, tribe{80, 150, 70}, wanderers{175, 115, 60};
    static const std::map<std::string, Avatar> avatars = {
        {"PackCouncil", {council, "Crown"}},   {"Council01", {council, "Crown"}},
        {"Council02", {council, "Shield"}},    {"Council03", {council, "Star"}},
        {"Council04", {council, "Cross"}},     {"PackTribe", {tribe, "Hat"}},
        {"Tribe01", {tribe, "Hat"}},           {"Tribe02", {tribe, "Bomb"}},
        {"Tribe03", {tribe, "Ghost"}},         {"Tribe04", {tribe, "Helm"}},
        {"PackWanderers", {wanderers, "Flask"}}, {"Wanderer01", {wanderers, "Flask"}},
        {"Wanderer02", {wanderers, "Storm"}},  {"Wanderer03", {wanderers, "Burst"}},
    };
    const auto found = avatars.find(stem);
    return found != avatars.end() ? &found->second : nullptr;
}

// The premium squares' colours by kind.
Color premiumColor(const std::string& kind) {
    static const std::map<std::string, Color> colors = {
        {"Power", {214, 64, 52}},          {"Defense", {96, 118, 150}},
        {"Resist", {140, 80, 200}},        {"Score", {226, 178, 40}},
        {"ScoreMultiplier", {236, 128, 32}}, {"VictoryDamageAdd", {190, 30, 90}},
        {"VictoryDamageSubtract", {40, 160, 150}}, {"CrystalSpikes", {60, 190, 230}},
        {"Teleporter", {220, 70, 220}},    {"SendTrain", {150, 96, 50}},
    };
    const auto found = colors.find(kind);
    return found != colors.end() ? found->second : Color{150, 150, 150};
}

// The premium kind a "Board/" image shows: "Board/PremiumPower_KX4.png" is
// Power, "Board/PremiumTrain.png" and "Board/TrainSignal.png" SendTrain.
std::string premiumKind(const std::string& path) {
    std::string stem = fs::path(path).stem().string();
    for (const char* suffix : {"_Portrait", "_KX4", "_Glow"})
        if (stem.ends_with(suffix))
            stem.resize(stem.size() - std::string(suffix).size());
    if (stem.starts_with("Premium"))
        stem = stem.substr(7);
    if (stem == "Train" || stem == "TrainSignal")
        return "SendTrain";
    return stem;
}

// A premium square's images: the overlay laid over the square (a tile of
// its colour with its symbol), its tooltip portrait (a framed box), and
// the glow its puppet shows (a soft disc of its colour behind the symbol).
Canvas drawPremium(const std::string& path, int size, int scale) {
    const std::string kind = premiumKind(path);
    const Color color = premiumColor(kind);
    const std::string stem = fs::path(path).stem().string();
    const bool crossover = stem.ends_with("_KX4");
    Canvas canvas(size * scale, size * scale);
    const float c = canvas.width / 2.0f, s = float(scale);
    const Symbol& symbol = symbols().count(kind) ? symbols().at(kind) : symbols().at("Diamond");
    const auto box = [c](float half, float corner) {
        return [c, half, corner](float x, float y) {
            const float dx = std::max(std::fabs(x - c) - (half - corner), 0.0f);
            const float dy = std::max(std::fabs(y - c) - (half - corner), 0.0f);
            return std::hypot(dx, dy) - corner;
        };
    };
    if (stem.ends_with("_Glow")) {
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x) {
                const float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
                canvas.blend(x, y, color, 1.0f, uint8_t(std::clamp(1.0f - d, 0.0f, 1.0f) * 200));
            }
        drawSymbol(canvas, symbol, c, c, c * 0.5f, darker(color));
        drawSymbol(canvas, symbol, c, c - 1.5f * s, c * 0.46f, Color{255, 255, 255});
    } else if (stem.ends_with("_Portrait")) {
        canvas.fill(box(c - 1 * s, 6 * s), darker(color));
        canvas.fill(box(c - 4 * s, 4 * s), color);
        drawSymbol(canvas, symbol, c, c, c * 0.6f, Color{255, 255, 255});
    } else {
        // Laid over the square's quad: a border of the colour around a
        // lighter inside, the symbol in white.
        canvas.fill(box(c - 2 * s, 8 * s), crossover ? Color{120, 40, 40} : darker(color), 230);
        canvas.fill(box(c - 6 * s, 6 * s), color, 220);
        drawSymbol(canvas, symbol, c, c, c * 0.55f, Color{255, 255, 255});
    }
    return canvas;
}

// The board art: the large scene's size (512 x 384 points), every square of
// the 9 x 5 grid painted where the board's lattice falls. The lattice is the
// board view's: cells of 52.222 x 50 points from (23, 89) of the art (where
// the large layout links the grid, the art centred on the scene; the
// smaller layout's grid and art keep the same distance), each row 2.8
// points shorter than the one in front, the far edge narrowed to the
// settings' "boardMaxDistanceWidthScale", moved by the board's grid offset.
struct BoardLayout {
    std::string art;
    float offsetX = 0, offsetY = 0;
    struct Premium {
        std::string type;
        int x, y, link;
    };
    std::vector<Premium> premiums;
};

std::string attribute(const std::string& element, const std::string& name) {
    const std::regex pattern("\\b" + name + "=\"([^\"]*)\"");
    std::smatch match;
    return std::regex_search(element, match, pattern) ? match[1].str() : std::string();
}

std::vector<BoardLayout> readBoards(const fs::path& data) {
    std::ifstream in(data / "gameboards.xml");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<BoardLayout> boards;
    const std::regex boardPattern(R"(<board>([\s\S]*?)</board>)");
    const std::regex artPattern(R"(<Art([^>]*)>([^<]*)</Art>)");
    const std::regex premiumPattern(R"(<premiumTile\b([^>]*)/>)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), boardPattern);
         it != std::sregex_iterator(); ++it) {
        const std::string body = (*it)[1].str();
        BoardLayout board;
        std::smatch art;
        if (std::regex_search(body, art, artPattern)) {
            board.art = art[2].str();
            board.offsetX = std::strtof(attribute(art[1].str(), "gridOffsetX").c_str(), nullptr);
            board.offsetY = std::strtof(attribute(art[1].str(), "gridOffsetY").c_str(), nullptr);
        }
        for (auto p = std::sregex_iterator(body.begin(), body.end(), premiumPattern);
             p != std::sregex_iterator(); ++p) {
            const std::string element = (*p)[1].str();
            const std::string link = attribute(element, "linkTarget");
            board.premiums.push_back({attribute(element, "type"),
                                      std::atoi(attribute(element, "x").c_str()),
                                      std::atoi(attribute(element, "y").c_str()),
                                      link.empty() ? -1 : std::atoi(link.c_str())});
        }
        boards.push_back(board);
    }
    return boards;
}

float farRowScale(const fs::path& data) {
    std::ifstream in(data / "settings.xml");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::smatch match;
    static const std::regex pattern(R"(<boardMaxDistanceWidthScale>([^<]*)<)");
    return std::regex_search(text, match, pattern) ? std::strtof(match[1].str().c_str(), nullptr)
                                                   : 1.0f;
}

// A board's look: ground, the squares' two tones, their rims.
struct BoardLook {
    Color ground, groundDark, light, dark, rim;
};

BoardLook boardLook(const std::string& art) {
    if (art.find("Canyon") != std::string::npos)
        return {{150, 84, 48}, {104, 56, 34}, {214, 160, 104}, {190, 136, 84}, {96, 54, 30}};
    if (art.find("Junction") != std::string::npos)
        return {{70, 78, 92}, {46, 52, 62}, {152, 160, 170}, {128, 136, 148}, {40, 44, 54}};
    return {{62, 118, 52}, {40, 84, 36}, {136, 190, 100}, {112, 168, 82}, {34, 70, 30}};
}

Canvas drawBoard(const BoardLayout& board, float farScale, int scale) {
    constexpr int cColumns = 9, cRows = 5;
    constexpr float cCellWidth = 52.222f, cCellHeight = 50.0f, cRowShrink = 2.8f;
    const float originX = 23.0f, originY = 89.0f;
    const float gridWidth = cColumns * cCellWidth, gridHeight = cRows * cCellHeight;
    const float s = float(scale);
    Canvas canvas(512 * scale, 384 * scale);
    const BoardLook look = boardLook(board.art);
    // Scene points (y up) to pixels of the art (y down).
    const auto pixel = [s](float x, float y) { return Point{x * s, (384.0f - y) * s}; };
    const auto lattice = [&](int column, int line) {
        float y = originY + board.offsetY;
        for (int r = 0; r < line; ++r)
            y += cCellHeight - cRowShrink * float(r);
        const float x = originX + cCellWidth * float(column) + board.offsetX;
        const float f = (y < originY || y > originY + gridHeight)
                            ? 1.0f
                            : 1.0f - ((y - originY) / gridHeight) * (1.0f - farScale);
        return pixel((x - originX) * f + originX + (1.0f - f) * 0.5f * gridWidth, y);
    };
    // The ground, darker toward the top and the edges.
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const float t = float(y) / float(canvas.height);
            const float noise = float((x * 37 + y * 91 + (x / 7) * (y / 5) * 13) % 23) / 23.0f;
            const auto mix = [&](uint8_t a, uint8_t b) {
                return uint8_t(std::clamp(float(b) + (float(a) - float(b)) * t + (noise - 0.5f) * 10.0f,
                                          0.0f, 255.0f));
            };
            canvas.blend(x, y,
                         Color{mix(look.ground.r, look.groundDark.r), mix(look.ground.g, look.groundDark.g),
                               mix(look.ground.b, look.groundDark.b)},
                         1.0f);
        }
    // The whole grid's rim, then each square inset within it.
    const auto fillQuad = [&](Point a, Point b, Point c, Point d, Color color, uint8_t alpha) {
        const std::vector<Point> quad = {a, b, c, d};
        const int x0 = int(std::floor(std::min({a.x, b.x, c.x, d.x}))) - 1;
        const int x1 = int(std::ceil(std::max({a.x, b.x, c.x, d.x}))) + 1;
        const int y0 = int(std::floor(std::min({a.y, b.y, c.y, d.y}))) - 1;
        const int y1 = int(std::ceil(std::max({a.y, b.y, c.y, d.y}))) + 1;
        for (int y = std::max(y0, 0); y <= std::min(y1, canvas.height - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, canvas.width - 1); ++x)
                canvas.blend(x, y, color, 0.5f - polygonDistance(quad, {x + 0.5f, y + 0.5f}), alpha);
    };
    const auto inset = [](Point p, Point centre, float by) {
        const float dx = centre.x - p.x, dy = centre.y - p.y, length = std::hypot(dx, dy);
        return Point{p.x + dx / length * by, p.y + dy / length * by};
    };
    {
        const Point a = lattice(0, 0), b = lattice(cColumns, 0), c = lattice(cColumns, cRows),
                    d = lattice(0, cRows);
        const Point centre{(a.x + b.x + c.x + d.x) / 4, (a.y + b.y + c.y + d.y) / 4};
        fillQuad(inset(a, centre, -6 * s), inset(b, centre, -6 * s), inset(c, centre, -6 * s),
                 inset(d, centre, -6 * s), look.rim, 255);
    }
    for (int row = 0; row < cRows; ++row)
        for (int column = 0; column < cColumns; ++column) {
            const Point a = lattice(column, row), b = lattice(column + 1, row),
                        c = lattice(column + 1, row + 1), d = lattice(column, row + 1);
            const Point centre{(a.x + b.x + c.x + d.x) / 4, (a.y + b.y + c.y + d.y) / 4};
            const Color tone = (row + column) % 2 == 0 ? look.light : look.dark;
            fillQuad(inset(a, centre, 1.5f * s), inset(b, centre, 1.5f * s),
                     inset(c, centre, 1.5f * s), inset(d, centre, 1.5f * s), tone, 255);
            // A lighter top edge on each square, so rows read in depth.
            fillQuad(inset(d, centre, 1.5f * s), inset(c, centre, 1.5f * s),
                     Point{inset(c, centre, 1.5f * s).x, inset(c, centre, 1.5f * s).y + 3 * s},
                     Point{inset(d, centre, 1.5f * s).x, inset(d, centre, 1.5f * s).y + 3 * s},
                     Color{255, 255, 255}, 40);
        }
    // Rails along the column a train runs down, under its squares.
    std::set<int> railColumns;
    for (const BoardLayout::Premium& premium : board.premiums)
        if (premium.type == "SendTrain" && premium.link >= 0 && premium.link < cColumns)
            railColumns.insert(premium.link);
    for (int column : railColumns) {
        for (float across : {0.3f, 0.7f}) {
            const auto along = [&](int line) {
                const Point left = lattice(column, line), right = lattice(column + 1, line);
                return Point{left.x + (right.x - left.x) * across, left.y};
            };
            // From the front edge of the first row to the back edge of the
            // last: the track stays on the board.
            const Point bottom = along(0), top = along(cRows);
            fillQuad(Point{bottom.x - 2 * s, bottom.y}, Point{bottom.x + 2 * s, bottom.y},
                     Point{top.x + 2 * s, top.y}, Point{top.x - 2 * s, top.y},
                     Color{70, 60, 56}, 230);
        }
        // Two sleepers across each square.
        for (int row = 0; row < cRows; ++row)
            for (float t : {0.25f, 0.75f}) {
                const Point near = lattice(column, row), far = lattice(column, row + 1);
                const Point nearRight = lattice(column + 1, row), farRight = lattice(column + 1, row + 1);
                const Point left{near.x + (far.x - near.x) * t, near.y + (far.y - near.y) * t};
                const Point right{nearRight.x + (farRight.x - nearRight.x) * t,
                                  nearRight.y + (farRight.y - nearRight.y) * t};
                const float width = right.x - left.x;
                fillQuad(Point{left.x + width * 0.18f, left.y - 2 * s},
                         Point{left.x + width * 0.82f, left.y - 2 * s},
                         Point{left.x + width * 0.82f, left.y + 2 * s},
                         Point{left.x + width * 0.18f, left.y + 2 * s}, Color{92, 66, 44}, 220);
            }
    }
    return canvas;
}

Canvas drawDoor(const std::string& path, int scale);

// The boards of gameboards.xml by their art, and the far row's scale, read
// before any image is drawn.
std::map<std::string, BoardLayout> gBoards;
float gFarRowScale = 1.0f;

// The colour of an overlay that a unit wears (an aura or a crystal's debuff).
Color overlayColor(const std::string& stem) {
    static const std::map<std::string, Color> colors = {
        {"ArmorDebuff", {150, 110, 80}}, {"Beer", {230, 170, 40}},    {"Bloodrage", {220, 40, 30}},
        {"BloodrageUpgraded", {255, 60, 20}}, {"Highlight", {255, 255, 255}},
        {"KnockedOut", {160, 160, 170}}, {"Power", {240, 130, 40}},    {"PowerSmall", {240, 170, 80}},
        {"PowerUpgraded", {255, 110, 20}}, {"Shields", {120, 200, 255}}, {"Spotted", {250, 230, 60}},
        {"Weaken", {160, 80, 220}},
    };
    if (stem.starts_with("Premium"))
        return premiumColor(premiumKind(stem));
    if (stem.starts_with("CrystalDebuff"))
        return Color{200, 40, 60};
    const auto found = colors.find(stem);
    return found != colors.end() ? found->second : Color{235, 200, 60};
}

// One image at a pixel scale (1 plain, 2 for "-hd").
// The outcome of a match in words on a banner, in the language its name
// ends with ("_de" German, else English): gold for a victory, red for a
// defeat.
Canvas drawOutcomeText(Font& font, const std::string& path, int scale) {
    const bool german = fs::path(path).stem().string().ends_with("_de");
    const bool defeat = path.find("Defeat") != std::string::npos;
    const char* word = defeat ? (german ? "NIEDERLAGE" : "DEFEAT") : (german ? "SIEG" : "VICTORY");
    // Short enough to stand above the completion layer's buttons.
    const int width = 256 * scale;
    const int height = 44 * scale;
    Canvas canvas(width, height);
    const float cx = width / 2.0f;
    const float cy = height / 2.0f;
    const float halfWidth = width / 2.0f - 4.0f * scale;
    const float halfHeight = height / 2.0f - 4.0f * scale;
    const float corner = 10.0f * scale;
    const auto banner = [=](float inset) {
        return [=](float x, float y) {
            const float dx = std::max(std::fabs(x - cx) - (halfWidth - inset - corner), 0.0f);
            const float dy = std::max(std::fabs(y - cy) - (halfHeight - inset - corner), 0.0f);
            return std::hypot(dx, dy) - corner;
        };
    };
    const Color edge = defeat ? Color{150, 30, 30} : Color{200, 160, 50};
    canvas.fill(banner(0.0f), edge, 235);
    canvas.fill(banner(4.0f * scale), Color{30, 26, 34}, 235);
    font.draw(canvas, word, cx, cy, 28.0f * scale,
              defeat ? Color{235, 80, 70} : Color{250, 215, 90});
    return canvas;
}

Canvas drawImage(Font& font, const std::string& path, Kind kind, int scale) {
    if (kind == Kind::Effect && (path == "Effects/Door01.png" || path == "Effects/DoorKX401.png"))
        return drawDoor(path, scale);
    if (path == "Effects/Shadow.png") {
        // A unit's shadow: a soft dark disc (its attachment flattens it).
        const int size = sizeOf(kind, path) * scale;
        Canvas canvas(size, size);
        const float c = size / 2.0f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
                canvas.blend(x, y, Color{0, 0, 0}, 1.0f,
                             uint8_t(std::clamp((1.0f - d) * 2.0f, 0.0f, 1.0f) * 200));
            }
        return canvas;
    }
    if (path.starts_with("Boards/") && kind != Kind::Mask) {
        BoardLayout board;
        board.art = path;
        if (gBoards.count(path) != 0)
            board = gBoards.at(path);
        return drawBoard(board, gFarRowScale, scale);
    }
    if (path.starts_with("Board/") && kind != Kind::Mask)
        return drawPremium(path, kind == Kind::Portrait ? sizeOf(kind) : 64, scale);
    if (kind == Kind::Effect && path.find("TextProgrammatic") != std::string::npos)
        return drawOutcomeText(font, path, scale);
    const int size = sizeOf(kind, path) * scale;
    Canvas canvas(size, size);
    const float c = size / 2.0f;
    const Color team = teamColor(path);
    const std::string stem = fs::path(path).stem().string();
    const std::string initial(1, stem.empty() ? '?' : stem[0]);
    // A civ's units and items show their symbol; its emblems the civ's own.
    const bool civ = path.starts_with("Civ/") && &symbolFor(stem) != &symbols().at("Diamond");
    const auto circle = [c](float radius) {
        return [c, radius](float x, float y) { return std::hypot(x - c, y - c) - radius; };
    };
    const auto box = [c](float half, float corner) {
        return [c, half, corner](float x, float y) {
            const float dx = std::max(std::fabs(x - c) - (half - corner), 0.0f);
            const float dy = std::max(std::fabs(y - c) - (half - corner), 0.0f);
            return std::hypot(dx, dy) - corner;
        };
    };
    switch (kind) {
    case Kind::Unit:
        if (civ && stem.starts_with("Crystal")) {
            // A crystal stands bare, outlined; its cracks show the outline's
            // dark through them.
            drawSymbol(canvas, symbolFor(stem), c, c, size * 0.47f, darker(team));
            drawSymbol(canvas, symbolFor(stem), c, c, size * 0.43f, team);
            break;
        }
        canvas.fill(circle(c - 2 * scale), darker(team));
        canvas.fill(circle(c - 5 * scale), team);
        // A civ's art shows its symbol, which reads the same mirrored; its
        // emblems the civ's own.
        if (const Symbol* emblem = emblemFor(path))
            drawSymbol(canvas, *emblem, c, c, size * 0.32f, Color{255, 255, 255});
        else if (civ)
            drawSymbol(canvas, symbolFor(stem), c, c, size * 0.3f, Color{255, 255, 255});
        else
            font.draw(canvas, initial, c, c, size * 0.55f, Color{255, 255, 255});
        break;
    case Kind::Portrait:
    case Kind::LargePortrait:
        if (const Avatar* avatar = avatarFor(stem)) {
            // A player's picture, drawn mirrored on the opponent's banner:
            // its pack's colour and a symbol of its own that reads either way.
            canvas.fill(box(c - 1 * scale, 6.0f * scale), darker(avatar->color));
            canvas.fill(box(c - 4 * scale, 4.0f * scale), avatar->color);
            drawSymbol(canvas, symbols().at(avatar->symbol), c, c, size * 0.32f,
                       Color{255, 255, 255});
            break;
        }
        canvas.fill(box(c - 1 * scale, 6.0f * scale), darker(team));
        canvas.fill(box(c - 4 * scale, 4.0f * scale), team);
        if (civ)
            drawSymbol(canvas, symbolFor(stem), c, c, size * 0.32f, Color{255, 255, 255});
        else
            font.draw(canvas, initial, c, c, size * 0.6f, Color{255, 255, 255});
        break;
    case Kind::Effect: {
        const auto ring = [c, scale](float x, float y) {
            return std::fabs(std::hypot(x - c, y - c) - (c - 10.0f * scale)) - 5.0f * scale;
        };
        if (path == "Effects/Wound.png") {
            // Worn over a badly hurt unit's body: a red gash outlined dark,
            // which reads on every team's colour and the same mirrored.
            const Symbol& gash = symbols().at("Wound");
            const float r = size * 0.42f;
            canvas.fill(
                [&](float x, float y) {
                    return symbolDistance(gash, {(x - c) / r, (y - c) / r}) * r - 2.0f * scale;
                },
                Color{60, 0, 0});
            drawSymbol(canvas, gash, c, c, r, Color{240, 50, 40});
            break;
        }
        if (path.starts_with("Effects/Auras/") || path.starts_with("Effects/CrystalDebuff")) {
            // Overlays on units show mirrored with them and must not hide
            // them: a thin ring in a colour of the overlay's own, no letter.
            const auto thin = [c, scale](float x, float y) {
                return std::fabs(std::hypot(x - c, y - c) - (c - 6.0f * scale)) - 2.0f * scale;
            };
            canvas.fill(thin, overlayColor(stem), 170);
            break;
        }
        if (stem == "Spark") {
            // A point of light (the chest door's lamp, sparks of hits): a
            // warm glint on a soft glow.
            const Color warm{255, 236, 170};
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const float d = std::hypot(x + 0.5f - c, y + 0.5f - c) / c;
                    canvas.blend(x, y, warm, 1.0f,
                                 uint8_t(std::clamp(1.0f - d, 0.0f, 1.0f) * 150));
                }
            drawSymbol(canvas, symbols().at("Spark"), c, c, size * 0.45f, Color{255, 255, 240});
            break;
        }
        canvas.fill(ring, team, 220);
        // An effect shows mirrored with its unit: a symbol that reads either
        // way, a burst for an effect with none of its own.
        drawSymbol(canvas,
                   &symbolFor(stem) != &symbols().at("Diamond") ? symbolFor(stem)
                                                                : symbols().at("Burst"),
                   c, c, size * 0.22f, team);
        break;
    }
    case Kind::ColorLayer: {
        if (path.starts_with("UI/Avatars/")) {
            // An avatar's: a collar along the foot of its inner box, under
            // its symbol.
            const auto inner = box(c - 4 * scale, 4.0f * scale);
            canvas.fill(
                [inner, c](float x, float y) { return std::max(inner(x, y), (c * 1.6f) - y); },
                Color{255, 255, 255});
            break;
        }
        // A band across the lower part of the unit's disc (of a crystal's
        // shape).
        const float radius = c - 5 * scale;
        if (civ && stem.starts_with("Crystal")) {
            const Symbol& shape = symbolFor(stem);
            const float r = size * 0.43f;
            canvas.fill(
                [&](float x, float y) {
                    const float inside = symbolDistance(shape, {(x - c) / r, (y - c) / r}) * r;
                    return std::max(inside, std::fabs(y - (c + r * 0.35f)) - r * 0.2f);
                },
                Color{255, 255, 255});
            break;
        }
        const auto band = [c, radius](float x, float y) {
            const float disc = std::hypot(x - c, y - c) - radius;
            const float strip = std::fabs(y - (c + radius * 0.55f)) - radius * 0.22f;
            return std::max(disc, strip);
        };
        canvas.fill(band, Color{255, 255, 255});
        break;
    }
    case Kind::Mask:
        canvas.fill(circle(c - 2 * scale), Color{255, 255, 255});
        break;
    }
    return canvas;
}

// The content's sprite sheets: cells of a size in a grid, drawn as frames
// of what they show. The train's: a locomotive seen from the front as it
// comes down its column (symmetric, so the second team's mirrored frames
// match), its lamp flickering from frame to frame.
struct SheetImage {
    std::string path;
    int cellWidth, cellHeight, perRow, perColumn;
};
const std::vector<SheetImage>& sheetImages() {
    static const std::vector<SheetImage> sheets = {{"Effects/TrainAtlas.png", 256, 128, 4, 2}};
    return sheets;
}

Canvas drawSheet(const SheetImage& sheet, int scale) {
    const float w = float(sheet.cellWidth * scale);
    const float h = float(sheet.cellHeight * scale);
    const int count = sheet.perRow * sheet.perColumn;
    Canvas canvas(int(w) * sheet.perRow, int(h) * sheet.perColumn);
    for (int i = 0; i < count; ++i) {
        const float cx = (float(i % sheet.perRow) + 0.5f) * w;
        const float cy = (float(i / sheet.perRow) + 0.5f) * h;
        // A box centred at (x, y) with half sizes and a rounded corner.
        const auto box = [](float x, float y, float hx, float hy, float corner) {
            return [=](float px, float py) {
                const float dx = std::max(std::fabs(px - x) - (hx - corner), 0.0f);
                const float dy = std::max(std::fabs(py - y) - (hy - corner), 0.0f);
                return std::hypot(dx, dy) - corner;
            };
        };
        const auto disc = [](float x, float y, float r) {
            return [=](float px, float py) { return std::hypot(px - x, py - y) - r; };
        };
        // The cab behind, its roof lighter.
        canvas.fill(box(cx, cy - 0.1f * h, 0.4f * w, 0.34f * h, 0.1f * h), Color{40, 36, 40});
        canvas.fill(box(cx, cy - 0.1f * h, 0.38f * w, 0.31f * h, 0.08f * h), Color{70, 62, 66});
        canvas.fill(box(cx, cy - 0.4f * h, 0.36f * w, 0.03f * h, 0.02f * h), Color{110, 100, 104});
        // Its windows, lit.
        for (const float side : {-1.0f, 1.0f})
            canvas.fill(box(cx + side * 0.26f * w, cy - 0.16f * h, 0.07f * w, 0.11f * h, 0.03f * h),
                        Color{250, 220, 140});
        // The boiler's face with the lamp.
        canvas.fill(disc(cx, cy - 0.08f * h, 0.3f * h), Color{96, 60, 32});
        canvas.fill(disc(cx, cy - 0.08f * h, 0.26f * h), Color{150, 96, 50});
        const float flicker = 0.85f + 0.15f * float((i * 5) % count) / float(count);
        canvas.fill(disc(cx, cy - 0.08f * h, 0.16f * h), Color{255, 240, 190},
                    uint8_t(120 * flicker));
        canvas.fill(disc(cx, cy - 0.08f * h, 0.1f * h), Color{255, 250, 220}, uint8_t(255 * flicker));
        // The buffer beam with its buffers, and the cow-catcher below.
        canvas.fill(box(cx, cy + 0.28f * h, 0.46f * w, 0.05f * h, 0.02f * h), Color{170, 40, 30});
        for (const float side : {-1.0f, 1.0f})
            canvas.fill(disc(cx + side * 0.4f * w, cy + 0.28f * h, 0.07f * h), Color{150, 150, 156});
        const std::vector<Point> catcher = {{cx - 0.3f * w, cy + 0.33f * h},
                                            {cx + 0.3f * w, cy + 0.33f * h},
                                            {cx + 0.16f * w, cy + 0.46f * h},
                                            {cx - 0.16f * w, cy + 0.46f * h}};
        canvas.fill([&](float x, float y) { return polygonDistance(catcher, {x, y}); },
                    Color{90, 90, 98});
    }
    return canvas;
}

// The civs' tile sprite sheets: a civ's equipment images, each with its
// "_Color" layer, side by side in one image "<folder>/Tiles.png", listed in
// "<folder>/Tiles.xml" as frames named after the image files the
// attachments name, so that a bound game draws them from the sheet; the
// "-hd" twins at twice the pixels.
struct CivSheet {
    std::string folder;
    std::vector<std::string> images; // stems in the folder
};
const std::vector<CivSheet>& civSheets() {
    static const std::vector<CivSheet> sheets = {{"Civ/Humans", {"Helm", "Sword"}},
                                                 {"Civ/Orcs", {"Cleaver"}},
                                                 {"Civ/Darkelves", {"Dagger"}},
                                                 {"Civ/Dwarves", {"Hammer"}}};
    return sheets;
}

Canvas drawImage(Font& font, const std::string& path, Kind kind, int scale);

bool writeCivSheet(Font& font, const CivSheet& sheet, const fs::path& data, int scale) {
    const std::string suffix = scale == 1 ? "" : "-hd";
    const int cell = sizeOf(Kind::Unit, sheet.folder + "/" + sheet.images.front() + ".png") * scale;
    Canvas canvas(cell * int(sheet.images.size()) * 2, cell);
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        << "<!-- Written by tools/make-sample-art: the civ's equipment images and their\n"
        << "     colour layers in one image; frames are named after the image files. -->\n"
        << "<sheet imagePath=\"" << sheet.folder << "/Tiles" << suffix << ".png\">\n";
    int x = 0;
    for (const std::string& stem : sheet.images) {
        const std::string image = sheet.folder + "/" + stem + ".png";
        for (const auto& [frame, kind] :
             {std::pair(image, Kind::Unit),
              std::pair(sheet.folder + "/" + stem + "_Color.png", Kind::ColorLayer)}) {
            const Canvas part = drawImage(font, image, kind, scale);
            for (int row = 0; row < cell; ++row)
                std::copy_n(part.pixels.begin() + ptrdiff_t(size_t(row) * size_t(cell) * 4),
                            size_t(cell) * 4,
                            canvas.pixels.begin() +
                                ptrdiff_t((size_t(row) * size_t(canvas.width) + size_t(x)) * 4));
            xml << "  <sprite n=\"" << frame << "\" x=\"" << x << "\" y=\"0\" w=\"" << cell
                << "\" h=\"" << cell << "\"/>\n";
            x += cell;
        }
    }
    xml << "</sheet>\n";
    const fs::path base = data / (sheet.folder + "/Tiles" + suffix);
    if (!canvas.save(base.string() + ".png")) {
        std::fprintf(stderr, "cannot write %s.png\n", base.string().c_str());
        return false;
    }
    std::ofstream out(base.string() + ".xml", std::ios::binary);
    out << xml.str();
    if (!out) {
        std::fprintf(stderr, "cannot write %s.xml\n", base.string().c_str());
        return false;
    }
    return true;
}

std::string withSuffix(const std::string& path, const std::string& suffix) {
    const size_t dot = path.rfind('.');
    return path.substr(0, dot) + suffix + path.substr(dot);
}

// A bitmap font: one page image of the characters in a grid of cells and
// the AngelCode ".fnt" that maps them.
struct BitmapFont {
    std::string name; // file stem
    std::string face; // the "info" record's face
    std::vector<int> characters;
    int perRow;                         // cells in a row of the page
    float height;                       // glyph pixel height at scale 1
    float cellHeight;                   // of the page's cells, as a multiple of the height
    Color color = Color{255, 255, 255}; // of the glyphs (labels tint white ones)
};

bool writeBitmapFont(Font& font, const BitmapFont& bitmapFont, const fs::path& data, int scale) {
    const float height = bitmapFont.height * scale;
    const int cell = int(height);
    const int cellHeight = int(height * bitmapFont.cellHeight);
    const int count = int(bitmapFont.characters.size());
    const int rows = (count + bitmapFont.perRow - 1) / bitmapFont.perRow;
    Canvas page(cell * std::min(count, bitmapFont.perRow), cellHeight * rows);
    std::ostringstream fnt;
    const std::string suffix = scale == 2 ? "-hd" : "";
    const int lineHeight = int(height * 1.1f);
    const int base = font.ascent(height);
    fnt << "info face=\"" << bitmapFont.face << "\" size=" << int(height)
        << " bold=1 italic=0 charset=\"\" unicode=1"
        << " stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=0,0\n";
    fnt << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << page.width
        << " scaleH=" << page.height << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"" << bitmapFont.name << suffix << ".png\"\n";
    fnt << "chars count=" << count << "\n";
    for (int n = 0; n < count; ++n) {
        const int codepoint = bitmapFont.characters[size_t(n)];
        const Font::Glyph g = font.glyph(codepoint, height);
        const int x0 = (n % bitmapFont.perRow) * cell + 1;
        const int y0 = (n / bitmapFont.perRow) * cellHeight;
        for (int j = 0; j < g.height; ++j)
            for (int i = 0; i < g.width && i < cell - 2; ++i)
                page.blend(x0 + i, y0 + std::min(cellHeight - 1, j), bitmapFont.color,
                           g.coverage[size_t(j * g.width + i)] / 255.0f);
        fnt << "char id=" << codepoint << " x=" << x0 << " y=" << y0
            << " width=" << std::min(g.width, cell - 2)
            << " height=" << std::min(g.height, cellHeight) << " xoffset=" << g.xoff
            << " yoffset=" << (base + g.yoff) << " xadvance=" << g.advance << " page=0 chnl=15\n";
    }
    std::ofstream(data / (bitmapFont.name + suffix + ".fnt")) << fnt.str();
    return page.save(data / (bitmapFont.name + suffix + ".png"));
}

// The digits of number labels, the letters of the big notices (printable
// ASCII and Latin-1, German included), and the game scene's flyouts: damage
// in red, healing in green, score in gold, with their signs and the "x".
std::vector<BitmapFont> bitmapFonts() {
    BitmapFont digits{"number", "Sample Digits", {}, 10, 24.0f, 1.0f};
    for (int c = '0'; c <= '9'; ++c)
        digits.characters.push_back(c);
    BitmapFont notify{"BigNotify", "Sample Notify", {}, 16, 32.0f, 1.3f};
    for (int c = 32; c <= 126; ++c)
        notify.characters.push_back(c);
    for (int c = 161; c <= 255; ++c)
        notify.characters.push_back(c);
    std::vector<BitmapFont> fonts = {digits, notify};
    const std::pair<const char*, Color> flyouts[] = {{"damageflyout", Color{235, 70, 55}},
                                                     {"healingflyout", Color{90, 225, 100}},
                                                     {"scoreflyout", Color{255, 215, 80}}};
    for (const auto& [name, color] : flyouts) {
        BitmapFont flyout{name, "Sample Flyout", {'+', '-', 'x'}, 13, 28.0f, 1.2f, color};
        for (int c = '0'; c <= '9'; ++c)
            flyout.characters.push_back(c);
        fonts.push_back(flyout);
    }
    return fonts;
}

// The interface art, drawn from shapes: buttons, tooltip indicators and
// panels, the full-window fade and the notice backdrop.
struct UiImage {
    std::string path;
    int width, height; // points
    bool hdTwin;       // also written as "-hd" at twice the pixels
};

// Signed distance to a rounded rectangle of the canvas inset by a margin.
auto roundedBox(const Canvas& canvas, float margin, float corner) {
    const float cx = canvas.width / 2.0f, cy = canvas.height / 2.0f;
    const float hx = cx - margin, hy = cy - margin;
    return [=](float x, float y) {
        const float dx = std::max(std::fabs(x - cx) - (hx - corner), 0.0f);
        const float dy = std::max(std::fabs(y - cy) - (hy - corner), 0.0f);
        return std::hypot(dx, dy) - corner;
    };
}

// The tile chest's door: a light panel (the chest's dark count label sits on
// its lower half), sand-coloured, or rose for the crossover team.
Canvas drawDoor(const std::string& path, int scale) {
    Canvas canvas(36 * scale, 40 * scale);
    const float s = float(scale);
    const bool crossover = path.find("KX4") != std::string::npos;
    canvas.fill(roundedBox(canvas, 0, 7 * s), Color{90, 64, 36});
    canvas.fill(roundedBox(canvas, 3 * s, 5 * s),
                crossover ? Color{236, 196, 190} : Color{232, 214, 170});
    return canvas;
}

Canvas drawUiImage(Font& font, const std::string& path, int width, int height, int scale) {
    Canvas canvas(width * scale, height * scale);
    const float s = float(scale);
    const std::string stem = fs::path(path).stem().string();
    if (stem.starts_with("Button-")) {
        const bool glow = stem.ends_with("-Glow");
        if (glow)
            canvas.fill(roundedBox(canvas, 0, 14 * s), Color{255, 220, 120}, 110);
        canvas.fill(roundedBox(canvas, 3 * s, 12 * s), Color{40, 34, 26});
        canvas.fill(roundedBox(canvas, 6 * s, 9 * s),
                    glow ? Color{150, 110, 50} : Color{110, 80, 40});
    } else if (stem.starts_with("UI_Tooltip")) {
        static const std::map<std::string, Color> colors = {
            {"UI_Tooltip", {70, 130, 220}},
            {"UI_Tooltip2", {220, 180, 60}},
            {"UI_Tooltip3", {210, 70, 70}},
            {"UI_Tooltip4", {80, 180, 90}},
        };
        const float c = canvas.width / 2.0f;
        canvas.fill([c](float x, float y) { return std::hypot(x - c, y - c) - (c - 0.5f); },
                    Color{255, 255, 255});
        canvas.fill([c, s](float x, float y) { return std::hypot(x - c, y - c) - (c - 2 * s); },
                    colors.at(stem));
        font.draw(canvas, "?", c, c, canvas.height * 0.7f, Color{255, 255, 255});
    } else if (stem == "HelpTooltip_BG") {
        canvas.fill(roundedBox(canvas, 0, 12 * s), Color{200, 170, 110});
        canvas.fill(roundedBox(canvas, 3 * s, 10 * s), Color{30, 28, 36}, 235);
    } else if (stem == "HelpTooltip_Separator") {
        canvas.fill(roundedBox(canvas, 0, 1 * s), Color{200, 170, 110}, 200);
    } else if (stem == "MovementGrid" || stem == "DeployZone01") {
        // Drawn over a slot's perspective quad; the highlight is tinted by code.
        const bool deploy = stem == "DeployZone01";
        canvas.fill(roundedBox(canvas, 2 * s, 8 * s),
                    deploy ? Color{90, 200, 120} : Color{255, 255, 255}, deploy ? 90 : 110);
        canvas.fill(roundedBox(canvas, 6 * s, 6 * s),
                    deploy ? Color{90, 200, 120} : Color{255, 255, 255}, deploy ? 60 : 70);
    } else if (stem == "RangedAttackArrow") {
        // Points right from its left edge's middle. The board stretches
        // the image to about 1.42 times the distance to the square it
        // points at: the tip stands at 0.7 of the width, so that it lands
        // on that square (the rest is clear).
        const float cy = canvas.height / 2.0f, head = canvas.height * 0.9f;
        const float tip = canvas.width * 0.7f;
        canvas.fill(
            [=](float x, float y) {
                const float shaft = std::max(std::fabs(y - cy) - 3 * s, x - (tip - head));
                const float arrowHead =
                    std::max(x - tip + (std::fabs(y - cy)) * 1.0f, (tip - head) - x);
                return std::min(std::max(shaft, -x), arrowHead);
            },
            Color{250, 230, 120}, 220);
    } else if (stem.starts_with("TileRack")) {
        const bool kx4 = stem.ends_with("KX4");
        canvas.fill(roundedBox(canvas, 0, 8 * s), kx4 ? Color{90, 30, 30} : Color{70, 50, 30});
        canvas.fill(roundedBox(canvas, 3 * s, 6 * s),
                    kx4 ? Color{150, 60, 60} : Color{130, 95, 55});
    } else if (stem == "Avatar_Chest") {
        canvas.fill(roundedBox(canvas, 1 * s, 6 * s), Color{70, 50, 30});
        canvas.fill(roundedBox(canvas, 4 * s, 4 * s), Color{170, 120, 60});
        drawSymbol(canvas, symbols().at("Chest"), canvas.width / 2.0f, canvas.height / 2.0f,
                   canvas.height * 0.3f, Color{255, 255, 255});
    } else if (stem == "FullScreenFade") {
        canvas.fill([](float, float) { return -1.0f; }, Color{0, 0, 0}, 160);
    } else {
        // The backdrop of notices: a dark band that fades out at its ends.
        const float cy = canvas.height / 2.0f;
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x) {
                const float edge = std::min(x, canvas.width - 1 - x) / (canvas.width * 0.2f);
                const float band = 1.0f - std::fabs(y - cy) / cy;
                canvas.blend(x, y, Color{20, 24, 40}, std::min(1.0f, edge) * std::sqrt(band), 220);
            }
    }
    return canvas;
}

std::vector<UiImage> uiImages() {
    return {
        {"UI/Button-290.png", 290, 64, true},
        {"UI/Button-290-Glow.png", 290, 64, true},
        {"UI/Button-186.png", 186, 52, true},
        {"UI/Button-186-Glow.png", 186, 52, true},
        {"UI_Tooltip.png", 24, 24, true},
        {"UI_Tooltip2.png", 24, 24, true},
        {"UI_Tooltip3.png", 24, 24, true},
        {"UI_Tooltip4.png", 24, 24, true},
        {"HelpTooltip_BG.png", 300, 220, true},
        {"HelpTooltip_Separator.png", 190, 3, true},
        {"UI/FullScreenFade.png", 16, 16, true},
        {"UI/FakeCursor.png", 24, 24, true},
        {"MovementGrid.png", 64, 64, true},
        {"DeployZone01.png", 64, 64, true},
        {"RangedAttackArrow.png", 52, 24, true},
        {"TileRack.png", 294, 46, true},
        {"TileRackKX4.png", 294, 46, true},
        {"UI/Avatars/Avatar_Chest.png", 48, 48, true},
        // Named with its "-hd" already: one file, at twice the pixels.
        {"UI/BackSplash-hd.png", 240, 160, false},
    };
}

// The game scene's heads-up display and the health bars and beam mask: each
// image a simple shape of its own colour, named by its path.
enum class Shape {
    Button,
    Glow,
    Disc,
    Ring,
    NoSymbol,
    Gem,
    Arrow,
    Pointer, // an arrow whose tip is the right edge's middle
    Banner,
    Band,
    Bar,
    Fill,
    Shade, // the colour over the whole image, partly transparent
    BeamMask
};

struct HudImage {
    std::string path;
    int width, height; // points
    Shape shape;
    Color color;
    std::string text; // drawn over the shape; none when empty
    std::string symbol = {}; // a symbol of symbols() drawn in white over the shape
};

std::vector<HudImage> hudImages() {
    const Color submit{60, 150, 70}, settings{90, 100, 120}, rematch{150, 90, 40},
        next{60, 100, 170}, grey{110, 110, 110}, skip{70, 120, 160};
    const auto pressed = [](Color c) {
        return Color{uint8_t(c.r * 3 / 4), uint8_t(c.g * 3 / 4), uint8_t(c.b * 3 / 4)};
    };
    return {
        {"UI_SubmitButton.png", 72, 40, Shape::Button, submit, "GO"},
        {"UI_SubmitButtonDis.png", 72, 40, Shape::Button, grey, "GO"},
        {"UI_SubmitButton_Pressed.png", 72, 40, Shape::Button, pressed(submit), "GO"},
        {"UI_SubmitButtonOverlay.png", 72, 40, Shape::Glow, Color{255, 240, 150}, ""},
        {"UI_SettingsButton.png", 40, 28, Shape::Button, settings, "", "Gear"},
        {"UI_SettingsButton_Pressed.png", 40, 28, Shape::Button, pressed(settings), "", "Gear"},
        {"UI/RematchButton.png", 76, 36, Shape::Button, rematch, ""},
        {"UI/RematchButton_Pressed.png", 76, 36, Shape::Button, pressed(rematch), ""},
        {"RematchButton01Overlay.png", 76, 36, Shape::Glow, Color{255, 240, 150}, ""},
        {"UI/NextGameButton.png", 76, 40, Shape::Button, next, ""},
        {"UI/NextGameButton_Pressed.png", 76, 40, Shape::Button, pressed(next), ""},
        {"UI_FFButton.png", 44, 44, Shape::Disc, skip, ">>"},
        {"UI_FFButton_Pressed.png", 44, 44, Shape::Disc, pressed(skip), ">>"},
        // Within the 26 points between its centre and the scene's bottom edge.
        {"ActionPoints_MetalBG.png", 50, 50, Shape::Disc, Color{130, 135, 145}, ""},
        {"ActionPoints_Arrow.png", 14, 14, Shape::Arrow, Color{255, 230, 120}, ""},
        {"ActionPoints_Gem.png", 24, 8, Shape::Gem, Color{80, 220, 240}, ""},
        {"UI/SymbolTaunts.png", 32, 32, Shape::Disc, Color{200, 70, 50}, "", "Bubble"},
        {"UI/Avatars/Avatar_Submit.png", 64, 64, Shape::Disc, submit, "GO"},
        {"UI/Avatars/Avatar_Settings.png", 64, 64, Shape::Disc, settings, "", "Gear"},
        {"UI/Avatars/Avatar_Undo.png", 64, 64, Shape::Disc, Color{170, 140, 60}, "AP"},
        // The smaller layouts' banners: a thin band along the top edge
        // (the board's top row and a unit on it reach up to some 20 points
        // under it there).
        {"UI/PlayerBanner.png", 236, 20, Shape::Banner, Color{45, 42, 52}, ""},
        {"UI/PlayerBanner_Color.png", 236, 20, Shape::Band, Color{255, 255, 255}, ""},
        {"UI/PlayerBanner-iPad.png", 248, 48, Shape::Banner, Color{45, 42, 52}, ""},
        {"UI/PlayerBanner_Color-iPad.png", 248, 48, Shape::Band, Color{255, 255, 255}, ""},
        {"VsBadge.png", 40, 40, Shape::Disc, Color{160, 40, 40}, "VS"},
        {"ScoreTile_Effect.png", 40, 40, Shape::Disc, Color{230, 180, 50}, ""},
        {"ResetFlash.png", 16, 16, Shape::Fill, Color{255, 255, 255}, ""},
        {"Replay_ReplayBar.png", 240, 36, Shape::Button, Color{120, 40, 40}, "REPLAY"},
        {"ScoreTallyBG.png", 64, 32, Shape::Button, Color{40, 36, 30}, ""},
        {"AttackReticle.png", 64, 64, Shape::Ring, Color{230, 50, 40}, ""},
        {"AttackReticle2.png", 64, 64, Shape::Ring, Color{240, 140, 40}, ""},
        {"NO_Symbol.png", 64, 64, Shape::NoSymbol, Color{220, 30, 30}, ""},
        {"HealReticle.png", 64, 64, Shape::Ring, Color{70, 220, 90}, "+"},
        {"AllyReticle01_OutsideRing.png", 64, 64, Shape::Ring, Color{70, 140, 240}, ""},
        {"HP_Green.png", 40, 6, Shape::Bar, Color{70, 210, 80}, ""},
        {"HP_Red.png", 40, 6, Shape::Bar, Color{220, 60, 50}, ""},
        {"UI/Health-MainBar.png", 100, 12, Shape::Bar, Color{70, 210, 80}, ""},
        {"UI/Health-EffectBar.png", 100, 12, Shape::Bar, Color{250, 240, 200}, ""},
        {"UI/Health-LowWarning.png", 112, 24, Shape::Glow, Color{255, 40, 30}, ""},
        {"UI/Health-Background.png", 104, 16, Shape::Bar, Color{25, 22, 28}, ""},
        {"Effects/Textures/MedicHealFX_Mask01.png", 64, 16, Shape::BeamMask, Color{255, 255, 255},
         ""},
        {"Effects/Textures/DefeatedFX_DarkenScreen.png", 16, 16, Shape::Shade, Color{0, 0, 0}, ""},
        {"TutorialBubble01.png", 320, 120, Shape::Button, Color{245, 240, 225}, ""},
        {"TutorialArrow01.png", 64, 32, Shape::Pointer, Color{250, 200, 40}, ""},
        {"UI/Tutorial_RedX.png", 24, 24, Shape::Disc, Color{210, 40, 30}, "X"},
    };
}

// The panels over the board: the unit tooltip's rows and icons, the
// settings menu's buttons and the player card.
std::vector<HudImage> panelImages() {
    const Color gold{200, 170, 110}, card{45, 42, 52}, buy{60, 130, 80}, cancel{170, 60, 50};
    return {
        {"HelpTooltip_InsetHP.png", 104, 14, Shape::Bar, Color{20, 18, 24}, ""},
        {"HelpTooltip_HPBar.png", 100, 10, Shape::Bar, Color{70, 210, 80}, ""},
        {"HelpTooltip_HP.png", 24, 24, Shape::Disc, Color{200, 60, 60}, "", "Cross"},
        {"HelpTooltip_Bulletpoint.png", 6, 6, Shape::Disc, gold, ""},
        {"HelpTooltip_SeparatorWide.png", 280, 3, Shape::Bar, gold, ""},
        {"UI/TooltipIcon_PhysDmg.png", 24, 24, Shape::Disc, Color{190, 110, 50}, "", "Blade"},
        {"UI/TooltipIcon_MagicDmg.png", 24, 24, Shape::Disc, Color{140, 70, 200}, "", "Star"},
        {"UI/TooltipIcon_PhysDef.png", 24, 24, Shape::Disc, Color{120, 125, 135}, "", "Shield"},
        {"UI/TooltipIcon_MagicRes.png", 24, 24, Shape::Disc, Color{60, 110, 200}, "", "Resist"},
        {"UI/TooltipIcon_Range.png", 18, 18, Shape::Disc, Color{230, 150, 40}, ""},
        {"UI/TooltipIcon_Movement.png", 18, 18, Shape::Disc, Color{60, 190, 210}, ""},
        {"TooltipIcon_RangeTile.png", 10, 10, Shape::Bar, Color{230, 150, 40}, ""},
        {"TooltipIcon_MovementTile.png", 10, 10, Shape::Bar, Color{60, 190, 210}, ""},
        {"UI/Button-280.png", 280, 44, Shape::Button, Color{110, 80, 40}, ""},
        {"UI/Button-280-Glow.png", 280, 44, Shape::Button, Color{150, 110, 50}, ""},
        {"UI/PlayerCardBackground.png", 220, 200, Shape::Banner, card, ""},
        {"UI_CancelButton.png", 28, 28, Shape::Disc, cancel, "x"},
        {"UI_CancelButton_Pressed.png", 28, 28, Shape::Disc, darker(cancel), "x"},
        {"UI/BuyButton.png", 64, 48, Shape::Button, buy, ""},
        {"UI/BuyButtonPressed.png", 64, 48, Shape::Button, darker(buy), ""},
        {"Chest01.png", 40, 40, Shape::Button, Color{130, 95, 55}, ""},
        {"UI/PlayerCardNumberBox.png", 44, 28, Shape::Bar, Color{20, 18, 24}, ""},
        {"UI/RoundIcon.png", 30, 30, Shape::Disc, gold, "#"},
        // The games list's emblem of a team not chosen or not shown.
        {"UI/Random-Emblem.png", 40, 40, Shape::Disc, Color{110, 100, 125}, "?"},
    };
}

// The opaque body of a player's banner: it ends before the settings button,
// which stands at x 64 of the board and is 40 points wide, so 192 points
// from the middle of the large layout's board (512 points wide, the "-iPad"
// banner's) and 176 from that of the medium one (480 points); the body keeps
// a few points clear of it.
float bannerBodyWidth(const std::string& path, int bannerWidth) {
    const float halfBoard = path.find("iPad") != std::string::npos ? 256.0f : 240.0f;
    return std::min(float(bannerWidth), halfBoard - 64.0f - 20.0f - 6.0f);
}

Canvas drawHudImage(Font& font, const HudImage& image, int scale) {
    Canvas canvas(image.width * scale, image.height * scale);
    const float s = float(scale);
    const float cx = canvas.width / 2.0f, cy = canvas.height / 2.0f;
    const float r = std::min(cx, cy);
    const auto disc = [cx, cy](float radius) {
        return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
    };
    switch (image.shape) {
    case Shape::Button:
        canvas.fill(roundedBox(canvas, 0, 8 * s), darker(image.color));
        canvas.fill(roundedBox(canvas, 2 * s, 6 * s), image.color);
        break;
    case Shape::Glow:
        canvas.fill(roundedBox(canvas, 0, 10 * s), image.color, 120);
        canvas.fill(roundedBox(canvas, 4 * s, 8 * s), image.color, 70);
        break;
    case Shape::Disc:
        canvas.fill(disc(r - 0.5f), darker(image.color));
        canvas.fill(disc(r - 3 * s), image.color);
        break;
    case Shape::Ring:
        canvas.fill(
            [=](float x, float y) {
                return std::fabs(std::hypot(x - cx, y - cy) - (r - 5 * s)) - 3 * s;
            },
            image.color);
        break;
    case Shape::NoSymbol:
        canvas.fill(
            [=](float x, float y) {
                return std::fabs(std::hypot(x - cx, y - cy) - (r - 6 * s)) - 4 * s;
            },
            image.color);
        canvas.fill(
            [=](float x, float y) {
                const float across = std::fabs((x - cx) - (y - cy)) / std::sqrt(2.0f) - 4 * s;
                return std::max(across, std::hypot(x - cx, y - cy) - (r - 6 * s));
            },
            image.color);
        break;
    case Shape::Gem: {
        // A diamond at the far end: the gem sits out from the button's centre.
        const float gx = canvas.width - cy;
        canvas.fill([=](float x, float y) { return std::fabs(x - gx) + std::fabs(y - cy) - cy; },
                    image.color);
        break;
    }
    case Shape::Arrow:
        canvas.fill(
            [=](float x, float y) {
                return std::max(std::fabs(y - cy) - (x * 0.5f), x - canvas.width + 1.0f);
            },
            image.color);
        break;
    case Shape::Pointer:
        canvas.fill(
            [=](float x, float y) {
                return std::max(std::fabs(y - cy) - ((canvas.width - x) * 0.5f), 1.0f - x);
            },
            image.color);
        break;
    case Shape::Banner:
        if (image.path.starts_with("UI/PlayerBanner")) {
            // A player's banner, its inner end (x 0) at the board's middle:
            // the body stops short of the outer corner, where the settings
            // button shows through, framed by an end cap and (in the large
            // layout) a trim below it.
            const float body = bannerBodyWidth(image.path, image.width) * s, cap = 20 * s;
            const Color rim{200, 170, 110};
            const auto part = [&](float x0, float x1, float y0, float y1, float corner) {
                return [=](float x, float y) {
                    const float dx = std::max(std::fabs(x - (x0 + x1) / 2) - ((x1 - x0) / 2 - corner), 0.0f);
                    const float dy = std::max(std::fabs(y - (y0 + y1) / 2) - ((y1 - y0) / 2 - corner), 0.0f);
                    return std::hypot(dx, dy) - corner;
                };
            };
            const float w = float(canvas.width), h = float(canvas.height);
            canvas.fill(part(0, body, 0, h, 4 * s), rim);
            canvas.fill(part(2 * s, body - 2 * s, 2 * s, h - 2 * s, 3 * s), image.color, 235);
            // The thin banner of the smaller layouts leaves the button the
            // whole band: no trim below it.
            if (image.path.find("iPad") != std::string::npos)
                canvas.fill(part(body - 4 * s, w, h - 5 * s, h, 2 * s), rim);
            canvas.fill(part(w - cap, w, 0, h, 4 * s), rim);
            canvas.fill(part(w - cap + 2 * s, w - 2 * s, 2 * s, h - 2 * s, 3 * s), image.color, 235);
            break;
        }
        canvas.fill(roundedBox(canvas, 0, 4 * s), Color{200, 170, 110});
        canvas.fill(roundedBox(canvas, 2 * s, 3 * s), image.color, 235);
        break;
    case Shape::Band: {
        // A strip along the lower edge, inside the banner's border (a
        // player's banner: inside its body). The thin banner of the smaller
        // layouts carries the name on its lower half: the strip is that
        // half, a plate in the player's colour under the name.
        const bool thin = image.path.starts_with("UI/PlayerBanner") &&
                          image.path.find("iPad") == std::string::npos;
        const float top = canvas.height * (thin ? 0.45f : 0.7f), inset = (thin ? 2 : 3) * s;
        const float right = image.path.starts_with("UI/PlayerBanner")
                                ? (bannerBodyWidth(image.path, image.width) - 3) * s
                                : canvas.width - inset;
        canvas.fill(
            [=](float x, float y) {
                return std::max({top - y, y - (canvas.height - inset), inset - x, x - right});
            },
            image.color);
        break;
    }
    case Shape::Bar:
        canvas.fill(roundedBox(canvas, 0, std::min(3.0f * s, cy)), image.color);
        break;
    case Shape::Fill:
        canvas.fill([](float, float) { return -1.0f; }, image.color);
        break;
    case Shape::Shade:
        canvas.fill([](float, float) { return -1.0f; }, image.color, 160);
        break;
    case Shape::BeamMask:
        // White, opaque along the middle and fading towards the edges and ends.
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x) {
                const float across = 1.0f - std::fabs(y + 0.5f - cy) / cy;
                const float along = std::min(1.0f, std::min(x + 0.5f, canvas.width - x - 0.5f) /
                                                       (canvas.width * 0.15f));
                canvas.blend(x, y, image.color, 1.0f, uint8_t(255 * across * along));
            }
        break;
    }
    if (!image.text.empty())
        font.draw(canvas, image.text, cx, cy, canvas.height * 0.45f, Color{255, 255, 255});
    if (!image.symbol.empty())
        drawSymbol(canvas, symbols().at(image.symbol), cx, cy, canvas.height * 0.3f,
                   Color{255, 255, 255});
    return canvas;
}

// The pages' own art, beside the data folder in "html/UI" (page pixels, no
// "-hd" twin): the large layout's background and the loading screen, whose
// used part is its top 1024 x 768 (symmetric, so it reads the same either
// way up).
Canvas drawPageImage(const std::string& stem) {
    if (stem.starts_with("MenuNav")) {
        // The puzzle menus' entry buttons: brown while not completed, green
        // when completed, gold with a star disc for the star art; darker
        // while pressed ("-Dn").
        const bool large = stem.ends_with("_Lge");
        Canvas canvas(large ? 346 : 280, large ? 44 : 36);
        const bool pressed = stem.find("-Dn") != std::string::npos;
        const bool star = stem.starts_with("MenuNavStar");
        Color face = stem.find("Incomplete") != std::string::npos ? Color{110, 80, 40}
                     : star                                       ? Color{160, 120, 40}
                                                                  : Color{70, 120, 60};
        if (pressed)
            face = Color{uint8_t(face.r * 3 / 4), uint8_t(face.g * 3 / 4), uint8_t(face.b * 3 / 4)};
        canvas.fill(roundedBox(canvas, 0, 8), Color{40, 34, 26});
        canvas.fill(roundedBox(canvas, 3, 6), face);
        if (star) {
            const float r = canvas.height * 0.3f;
            const float cx = canvas.width - canvas.height * 0.5f, cy = canvas.height * 0.5f;
            canvas.fill([=](float x, float y) { return std::hypot(x - cx, y - cy) - r; },
                        Color{250, 220, 110});
        }
        return canvas;
    }
    if (stem == "GameScreen_Lge") {
        Canvas canvas(1434, 990);
        canvas.fill([](float, float) { return -1.0f; }, Color{28, 32, 44});
        canvas.fill(roundedBox(canvas, 6, 18), Color{48, 56, 74});
        canvas.fill(roundedBox(canvas, 10, 14), Color{34, 40, 54});
        return canvas;
    }
    Canvas canvas(1024, 1024);
    canvas.fill([](float, float) { return -1.0f; }, Color{14, 16, 24});
    canvas.fill(
        [](float x, float y) {
            return std::max(std::fabs(x - 512) - 440, std::fabs(y - 384) - 300);
        },
        Color{40, 46, 70});
    canvas.fill([](float x, float y) { return std::hypot(x - 512, y - 384) - 120; },
                Color{90, 110, 170});
    return canvas;
}

// The desktop shell's own art: the popups' background and buttons, the
// splash image, the window and tray icons and the tray menu's civ icons.
struct ShellImage {
    std::string path;
    int width, height; // points; written with an "-hd" twin
};

std::vector<ShellImage> shellImages() {
    std::vector<ShellImage> images = {
        {"interface/Popup_Background.png", 300, 200},
        {"interface/Popup_OK.png", 90, 36},
        {"interface/Popup_OK_Pressed.png", 90, 36},
        {"interface/Popup_Close.png", 24, 24},
        {"interface/Popup_Close_Hot.png", 24, 24},
        {"interface/Splash.png", 320, 200},
        {"interface/AppIcon.png", 32, 32},
        {"interface/TrayIcon.png", 16, 16},
        {"interface/TrayIcon_Waiting.png", 16, 16},
    };
    for (const char* civ : {"darkelves", "dwarves", "humans", "orcs", "kx4a", "other"})
        images.push_back({std::string("interface/TrayCiv_") + civ + ".png", 12, 12});
    return images;
}

Canvas drawShellImage(Font& font, const std::string& path, int width, int height, int scale) {
    Canvas canvas(width * scale, height * scale);
    const float s = float(scale);
    const float cx = canvas.width / 2.0f, cy = canvas.height / 2.0f;
    const std::string stem = fs::path(path).stem().string();
    const auto disc = [cx, cy](float radius) {
        return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
    };
    if (stem == "Popup_Background") {
        canvas.fill(roundedBox(canvas, 0, 14 * s), Color{200, 170, 110});
        canvas.fill(roundedBox(canvas, 4 * s, 11 * s), Color{44, 48, 66});
    } else if (stem.starts_with("Popup_OK")) {
        const bool pressed = stem.ends_with("_Pressed");
        canvas.fill(roundedBox(canvas, 1 * s, 10 * s), Color{40, 34, 26});
        canvas.fill(roundedBox(canvas, 4 * s, 7 * s),
                    pressed ? Color{80, 120, 60} : Color{90, 160, 70});
    } else if (stem.starts_with("Popup_Close")) {
        const bool hot = stem.ends_with("_Hot");
        canvas.fill(disc(cx - 0.5f), Color{230, 230, 230});
        canvas.fill(disc(cx - 2 * s), hot ? Color{230, 80, 70} : Color{170, 50, 45});
        font.draw(canvas, "x", cx, cy, canvas.height * 0.7f, Color{255, 255, 255});
    } else if (stem == "Splash") {
        canvas.fill(roundedBox(canvas, 0, 18 * s), Color{200, 170, 110});
        canvas.fill(roundedBox(canvas, 5 * s, 14 * s), Color{30, 36, 60});
        font.draw(canvas, "Tarnwick", cx, cy, canvas.height * 0.22f, Color{240, 220, 160});
    } else if (stem.starts_with("TrayCiv_")) {
        static const std::map<std::string, Color> colors = {
            {"darkelves", {120, 70, 170}}, {"dwarves", {170, 110, 50}}, {"humans", {60, 110, 200}},
            {"orcs", {70, 150, 60}},       {"kx4a", {190, 50, 50}},     {"other", {120, 120, 120}},
        };
        const std::string civ = stem.substr(8);
        canvas.fill(disc(cx - 0.5f), colors.at(civ));
        font.draw(canvas, std::string(1, char(std::toupper(civ[0]))), cx, cy, canvas.height * 0.7f,
                  Color{255, 255, 255});
    } else {
        // The window and tray icons: a disc with the name's initial; the
        // waiting tray icon is gold.
        const bool waiting = stem.ends_with("_Waiting");
        canvas.fill(disc(cx - 0.5f), waiting ? Color{230, 180, 40} : Color{70, 90, 160});
        font.draw(canvas, "T", cx, cy, canvas.height * 0.7f, Color{255, 255, 255});
    }
    return canvas;
}

} // namespace

int main(int argc, char** argv) {
    if (const auto code =
            answerSwitches(argc, argv, 1, "usage: make-sample-art DATA_FOLDER [PREFIX...]\n"))
        return *code;
    const fs::path data = argv[1];
    const std::vector<std::string> prefixes(argv + 2, argv + argc);
    const auto wanted = [&](const std::string& path) {
        return prefixes.empty() ||
               std::any_of(prefixes.begin(), prefixes.end(),
                           [&](const std::string& prefix) { return path.starts_with(prefix); });
    };
    int written = 0;
    std::vector<EffectPuppet> puppets = effectPuppets();
    for (const std::string& group : deployEffectGroups(data)) {
        if (!wanted(group))
            continue;
        const fs::path file = data / (group + ".EffectGroup");
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << "<!-- Placeholder effect group written by make-sample-art. -->\n<EffectGroup>\n"
               "  <Puppet Filename=\""
            << group << "\"/>\n</EffectGroup>\n";
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
        ++written;
        puppets.push_back({group, true});
    }
    for (const EffectPuppet& puppet : puppets) {
        if (!wanted(puppet.path))
            continue;
        const fs::path file = data / (std::string(puppet.path) + ".Puppet");
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << effectPuppetText(puppet);
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
        ++written;
    }
    Font font;
    if (!font.load()) {
        std::fprintf(stderr, "font not found: %s\n", kFontFile);
        return 1;
    }
    // Every image name in the content's XML files; the avatars of the packs
    // apart, as they get a colour layer.
    std::set<std::string> images;
    std::set<std::string> avatarImages;
    const std::regex name(R"([A-Za-z0-9_/\-]+\.png)");
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        // Particle files name their texture beside themselves.
        const std::string folder =
            entry.path().extension() == ".plist"
                ? fs::relative(entry.path().parent_path(), data).generic_string() + "/"
                : "";
        const fs::path extension = entry.path().extension();
        if (extension != ".xml" && extension != ".plist" && extension != ".Puppet" &&
            extension != ".PuppetAttachment")
            continue;
        // The civ sheets' lists name the images they copy, with their
        // colour layers: those are drawn from the attachments.
        const std::string stem = entry.path().stem().string();
        if (stem == "Tiles" || stem == "Tiles-hd")
            continue;
        std::ifstream in(entry.path());
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        // The avatar packs name their pictures inside "UI/Avatars/".
        const bool avatars = entry.path().filename() == "AvatarPacks.xml";
        for (auto it = std::sregex_iterator(text.begin(), text.end(), name);
             it != std::sregex_iterator(); ++it) {
            const std::string found = it->str();
            const bool bare = avatars && found.find("UI/Avatars/") == std::string::npos;
            images.insert((bare ? "UI/Avatars/" : folder) + found);
            if (bare)
                avatarImages.insert("UI/Avatars/" + found);
        }
    }
    images.insert(codeEffectImages().begin(), codeEffectImages().end());
    for (const BoardLayout& board : readBoards(data))
        gBoards[board.art] = board;
    gFarRowScale = farRowScale(data);
    for (const CivSheet& sheet : civSheets()) {
        images.erase(sheet.folder + "/Tiles.png"); // named by the sheets' lists
        images.erase(sheet.folder + "/Tiles-hd.png");
        if (!wanted(sheet.folder + "/Tiles"))
            continue;
        for (int scale : {1, 2}) {
            if (!writeCivSheet(font, sheet, data, scale))
                return 1;
            written += 2;
        }
    }
    for (const std::string& image : images) {
        if (!wanted(image))
            continue;
        const auto sheet =
            std::find_if(sheetImages().begin(), sheetImages().end(),
                         [&](const SheetImage& candidate) { return candidate.path == image; });
        if (sheet != sheetImages().end()) {
            for (int scale : {1, 2}) {
                const std::string file = scale == 1 ? image : withSuffix(image, "-hd");
                if (!drawSheet(*sheet, scale).save(data / file)) {
                    std::fprintf(stderr, "cannot write %s\n", file.c_str());
                    return 1;
                }
                ++written;
            }
            continue;
        }
        const Kind kind = kindOf(image);
        std::vector<std::pair<std::string, Kind>> outputs = {{image, kind}};
        if ((kind == Kind::Unit && image.starts_with("Civ/")) || avatarImages.count(image) != 0)
            outputs.emplace_back(withSuffix(image, "_Color"), Kind::ColorLayer);
        for (const auto& [path, what] : outputs) {
            for (int scale : {1, 2}) {
                if (what == Kind::Mask && scale == 2)
                    continue;
                const std::string file = scale == 1 ? path : withSuffix(path, "-hd");
                if (!drawImage(font, image, what, scale).save(data / file)) {
                    std::fprintf(stderr, "cannot write %s\n", file.c_str());
                    return 1;
                }
                ++written;
            }
        }
    }
    if (!prefixes.empty()) {
        std::printf("%d files written to %s\n", written, data.string().c_str());
        return 0;
    }
    for (const UiImage& image : uiImages()) {
        for (int scale : {1, 2}) {
            if (scale == 2 && !image.hdTwin)
                continue;
            const std::string file = scale == 1 ? image.path : withSuffix(image.path, "-hd");
            const int pixels = image.hdTwin ? scale : 2;
            if (!drawUiImage(font, image.path, image.width, image.height, pixels)
                     .save(data / file)) {
                std::fprintf(stderr, "cannot write %s\n", file.c_str());
                return 1;
            }
            ++written;
        }
    }
    std::vector<HudImage> hud = hudImages();
    for (HudImage& image : panelImages())
        hud.push_back(std::move(image));
    for (const HudImage& image : hud) {
        for (int scale : {1, 2}) {
            const std::string file = scale == 1 ? image.path : withSuffix(image.path, "-hd");
            if (!drawHudImage(font, image, scale).save(data / file)) {
                std::fprintf(stderr, "cannot write %s\n", file.c_str());
                return 1;
            }
            ++written;
        }
    }
    for (const ShellImage& image : shellImages()) {
        for (int scale : {1, 2}) {
            const std::string file = scale == 1 ? image.path : withSuffix(image.path, "-hd");
            if (!drawShellImage(font, image.path, image.width, image.height, scale)
                     .save(data / file)) {
                std::fprintf(stderr, "cannot write %s\n", file.c_str());
                return 1;
            }
            ++written;
        }
    }
    std::vector<std::string> pageImages = {"GameScreen_Lge", "LoadingScreen_Full"};
    for (const char* look : {"MenuNav-Incomplete", "MenuNav-Complete", "MenuNavStar-Complete"})
        for (const char* state : {"-Dn", "-Up"})
            for (const char* size : {"_Med", "_Lge"})
                pageImages.push_back(std::string(look) + state + size);
    for (const std::string& stem : pageImages) {
        const fs::path file = data / ".." / "html" / "UI" / (stem + ".png");
        if (!drawPageImage(stem).save(file)) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
        ++written;
    }
    // The team-selection page's create button, up and pressed.
    for (const auto& [stem, color] : {std::pair{"AccountGreenButton-Up", Color{60, 150, 70}},
                                      std::pair{"AccountGreenButton-Dn", Color{45, 112, 52}}}) {
        const fs::path file = data / ".." / "html" / "UI" / (std::string(stem) + ".png");
        if (!drawHudImage(font, {stem, 210, 39, Shape::Button, color, ""}, 1).save(file)) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
        ++written;
    }
    // The avatar of an opponent not known yet (matchmaking), at the avatars'
    // high-resolution size; one file, named as the program names it.
    const HudImage unknownAvatar{"UI/Avatars/UnknownAvatar.jpg", 96, 96, Shape::Disc,
                                 Color{110, 110, 110},           "?"};
    if (!drawHudImage(font, unknownAvatar, 1).save(data / unknownAvatar.path)) {
        std::fprintf(stderr, "cannot write %s\n", unknownAvatar.path.c_str());
        return 1;
    }
    ++written;
    for (const BitmapFont& bitmapFont : bitmapFonts()) {
        for (int scale : {1, 2}) {
            if (!writeBitmapFont(font, bitmapFont, data, scale))
                return 1;
            written += 2;
        }
    }
    std::printf("%d files written to %s\n", written, data.string().c_str());
    return 0;
}
