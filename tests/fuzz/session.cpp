// Session files: any bytes load or fail with an error; a session that loads saves, the saved
// file loads again, and saving what it gave writes the same bytes. Editors of the input are
// reopened only in the fake main window (paths are looked up, never read).
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/ProjectFuzzSupport.h"

#include "project/SessionManager.h"
#include "project/tests/SessionSupport.h"

namespace {

// The registered windows of the IDE, each keeping the texts of its element.
struct Session
{
    dravo::test::FakeSessionWindow window;
    SessionManager manager{&window};
    dravo::test::FakeSessionObject objects[19];

    Session()
    {
        const QStringList names = dravo::test::sessionObjectNames();
        for (int i = 0; i < names.size(); ++i)
            manager.registerObject(&objects[i], names[i]);
    }
    // The editors reopened come back in order, the front one first among equals.
    void keepFront()
    {
        window.current = window.focused;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::init();
    const QString input = fuzz::writeScratch("input.wzs", data, size);
    Session first;
    if (!first.manager.load(input))
        return 0;
    first.keepFront();
    const QString saved = fuzz::scratchPath("saved.wzs");
    fuzz::check(first.manager.save(saved), "a loaded session does not save");
    Session second;
    fuzz::check(second.manager.load(saved), "a saved session does not load", fuzz::readFile(saved));
    second.keepFront();
    const QString again = fuzz::scratchPath("again.wzs");
    fuzz::check(second.manager.save(again), "a reloaded session does not save");
    const QByteArray a = fuzz::readFile(saved), b = fuzz::readFile(again);
    fuzz::check(a == b, "a saved session loads to another session", a + "\n----\n" + b);
    return 0;
}
