#!/usr/bin/python3
# The X11 half of soak.sh, on python3-xlib:
#   soak-x11.py ping WINDOW SECONDS    exit 0 when the window answers the window manager's ping
#                                      (_NET_WM_PING) within SECONDS, 1 when it does not, 2 when
#                                      the window takes no pings or is gone
#   soak-x11.py drop X Y URI...        drags the URIs (text/uri-list) from outside onto the window
#                                      under X,Y and drops them (XDND); exit 0 when the target took
#                                      part, 1 when it did not answer, 2 when it takes no drops
import select
import sys
import time

from Xlib import X, Xatom, display, error
from Xlib.protocol import event

d = display.Display()
root = d.screen().root


def atom(name):
    return d.intern_atom(name)


def client_message(target, window_field, type_name, data, mask=X.NoEventMask, to=None):
    ev = event.ClientMessage(window=window_field, client_type=atom(type_name), data=(32, data))
    d.send_event(to if to is not None else target, ev, event_mask=mask)
    d.flush()


def ping(window_id, seconds):
    try:
        window = d.create_resource_object("window", window_id)
        protocols = window.get_wm_protocols() or []
    except error.XError:
        return 2
    if atom("_NET_WM_PING") not in protocols:
        return 2
    # The answer comes back on the root window (Qt sends it with the structure-notify and
    # substructure-redirect masks; other toolkits with substructure-notify).
    root.change_attributes(event_mask=X.StructureNotifyMask | X.SubstructureNotifyMask)
    stamp = int(time.time() * 1000) & 0xFFFFFFFF
    client_message(window, window, "WM_PROTOCOLS", [atom("_NET_WM_PING"), stamp, window_id, 0, 0])
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        select.select([d.fileno()], [], [], 0.05)
        while d.pending_events():
            ev = d.next_event()
            if ev.type == X.ClientMessage and ev.client_type == atom("WM_PROTOCOLS"):
                data = ev.data[1]
                if data[0] == atom("_NET_WM_PING") and data[1] == stamp and data[2] == window_id:
                    return 0
    return 1


def target_at(x, y):
    # The deepest window under the point that says it takes drops (XdndAware).
    aware = atom("XdndAware")
    window = root
    found = None
    while True:
        if window.get_full_property(aware, X.AnyPropertyType):
            found = window
        reply = window.query_tree()
        under = None
        for c in reversed(reply.children):
            try:
                g = c.get_geometry()
                attrs = c.get_attributes()
                pos = c.translate_coords(root, 0, 0)
            except error.XError:
                continue
            if attrs.map_state != X.IsViewable:
                continue
            cx, cy = -pos.x, -pos.y
            if cx <= x < cx + g.width and cy <= y < cy + g.height:
                under = c
                break
        if under is None:
            return found
        window = under


def drop(x, y, uris):
    target = target_at(x, y)
    if target is None:
        return 2
    source = root.create_window(-10, -10, 1, 1, 0, X.CopyFromParent)
    source.change_attributes(event_mask=X.PropertyChangeMask)
    selection = atom("XdndSelection")
    source.set_selection_owner(selection, X.CurrentTime)
    uri_list = atom("text/uri-list")
    payload = ("\r\n".join(uris) + "\r\n").encode()
    sid = source.id
    client_message(target, target, "XdndEnter", [sid, 5 << 24, uri_list, 0, 0])
    client_message(target, target, "XdndPosition", [sid, 0, (x << 16) | y, X.CurrentTime, atom("XdndActionCopy")])
    accepted = None
    dropped = False
    end = time.monotonic() + 5
    while time.monotonic() < end:
        select.select([d.fileno()], [], [], 0.05)
        while d.pending_events():
            ev = d.next_event()
            if ev.type == X.ClientMessage and ev.client_type == atom("XdndStatus"):
                accepted = bool(ev.data[1][1] & 1)
                if accepted and not dropped:
                    client_message(target, target, "XdndDrop", [sid, 0, X.CurrentTime, 0, 0])
                    dropped = True
                elif not accepted:
                    client_message(target, target, "XdndLeave", [sid, 0, 0, 0, 0])
                    return 0
            elif ev.type == X.SelectionRequest:
                req = ev
                prop = req.property or req.target
                req.requestor.change_property(prop, req.target, 8, payload)
                notify = event.SelectionNotify(time=req.time, requestor=req.requestor, selection=req.selection,
                                               target=req.target, property=prop)
                req.requestor.send_event(notify)
                d.flush()
            elif ev.type == X.ClientMessage and ev.client_type == atom("XdndFinished"):
                return 0
    return 0 if accepted is not None else 1


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "ping":
        return ping(int(sys.argv[2], 0), float(sys.argv[3]))
    if len(sys.argv) >= 5 and sys.argv[1] == "drop":
        return drop(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:])
    sys.stderr.write(__doc__ or "usage: ping WINDOW SECONDS | drop X Y URI...\n")
    return 2


if __name__ == "__main__":
    sys.exit(main())
