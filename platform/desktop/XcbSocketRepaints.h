#pragma once

// Qt's X11 backing store hands each repaint to the server through shared memory, and before it
// paints over a part it handed over before, it waits for the server: a round trip and two thread
// wakeups. A window that repaints a few digits every second spends most of its idle time on that
// wait; a small repaint sent over the socket needs none, and a full repaint of a large window
// still fits well inside a frame. So the program asks Qt for the socket (QT_XCB_NO_MITSHM),
// unless the user's environment already says otherwise. Other platforms do not read it.
class XcbSocketRepaints
{
public:
    // Before the QApplication: Qt reads the choice when it connects to the display.
    XcbSocketRepaints();
    // Takes the choice out of the environment again, so programs started later (a browser, a
    // mail program) do not inherit it. Also done on destruction.
    void done();
    ~XcbSocketRepaints() { done(); }
    XcbSocketRepaints(const XcbSocketRepaints &) = delete;
    XcbSocketRepaints &operator=(const XcbSocketRepaints &) = delete;

private:
    bool m_set = false;
};
