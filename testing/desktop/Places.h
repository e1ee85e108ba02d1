#pragma once
// For tests only: what the window driver (testing/qtdriver, QEL_DRIVER_PLACES) reports of the
// program's windows, buttons, tree items and menus, and where they are on the screen, so that a
// test can click them through the window system and see what became of them.
#include <QPoint>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace qel::test {

struct Place {
    std::string kind; // window, control, button, splitter, tree, item, editor, modal
    int x = 0, y = 0, w = 0, h = 0;
    std::string flags;
    std::string name;

    bool has(char flag) const { return flags.find(flag) != std::string::npos; }
    QPoint centre() const { return {x + w / 2, y + h / 2}; }
};

inline std::vector<Place> readPlaces(const std::filesystem::path& file) {
    std::vector<Place> places;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        Place p;
        if (!(s >> p.kind >> p.x >> p.y >> p.w >> p.h >> p.flags))
            continue;
        std::getline(s >> std::ws, p.name);
        places.push_back(p);
    }
    return places;
}

// The first place of the kind whose name is name, or begins with it when prefix is set.
inline std::optional<Place> findPlace(const std::vector<Place>& places, const std::string& kind,
                                      const std::string& name, bool prefix = false) {
    for (const Place& p : places)
        if (p.kind == kind && (prefix ? p.name.rfind(name, 0) == 0 : p.name == name))
            return p;
    return std::nullopt;
}

// What a named text box shows (the driver's "text" lines): the text, where the cursor stands,
// and whether its window gives it the keyboard (k) and it has it now (f).
struct ShownText {
    std::string text;
    int cursor = 0;
    bool keyboard = false;
    bool focused = false;
};

inline std::optional<ShownText> shownText(const std::vector<Place>& places,
                                          const std::string& name) {
    for (const Place& p : places) {
        if (p.kind != "text" || p.name.rfind(name + ' ', 0) != 0)
            continue;
        std::istringstream rest(p.name.substr(name.size() + 1));
        ShownText t;
        if (!(rest >> t.cursor))
            continue;
        rest.get(); // the space before the text
        std::getline(rest, t.text);
        t.keyboard = p.has('k');
        t.focused = p.has('f');
        return t;
    }
    return std::nullopt;
}

inline std::string describe(const std::vector<Place>& places) {
    std::ostringstream s;
    for (const Place& p : places)
        s << p.kind << ' ' << p.x << ' ' << p.y << ' ' << p.w << ' ' << p.h << ' ' << p.flags << ' '
          << p.name << '\n';
    return s.str();
}

// Reads the file until the condition holds for what it lists; false when the watchdog ran out (a
// busy machine takes its time to start a program or to redraw a window).
inline bool waitForPlaces(const std::filesystem::path& file,
                          const std::function<bool(const std::vector<Place>&)>& condition,
                          std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition(readPlaces(file)))
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        QThread::msleep(50);
    }
}

} // namespace qel::test
