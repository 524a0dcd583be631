#!/usr/bin/python3
"""The app as a screen reader meets it.

Starts the app on a virtual X screen (Xvfb) with a D-Bus session and an accessibility bus of its
own, finds the app's window on that bus and reads its tree of elements (role, name, states,
extents, actions), and does actions on named elements: press, focus, set the text.

    reader.py --app build/qmv-text dump
    reader.py --app build/qmv-text press "Log In" set-text username ana.pena dump

Each command after the options runs in turn against the same app, and dump prints the window's
tree as JSON. Every wait polls the tree with a bound; nothing waits a fixed time.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import warnings

SESSION_MARK = "QMV_READER_SESSION"
POLL_SECONDS = 0.1
# What a screen reader listens to: the window's children, names, states and the focus.
ANNOUNCEMENTS = ("object:children-changed", "object:property-change:accessible-name",
                 "object:state-changed", "focus:")



def quiet_library_warnings():
    """pyatspi calls the older names of the library under it; the notes say nothing of the app.
    (A test runner sets its own filters, so an App sets these again as it starts.)"""
    warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
    warnings.filterwarnings("ignore", category=ImportWarning)


class ReaderError(Exception):
    pass


def in_own_session(argv):
    """Runs this script again under a D-Bus session of its own, unless it already is."""
    if os.environ.get(SESSION_MARK):
        return None
    # The accessibility bus puts its socket in the runtime folder, which a bare machine lacks.
    runtime = tempfile.mkdtemp(prefix="qmv-reader-runtime-")
    # The session's daemons write to the output they inherit; what this script prints goes to
    # the caller's output through a descriptor of its own.
    out = os.dup(sys.stdout.fileno())
    env = dict(os.environ, **{SESSION_MARK: str(out), "XDG_RUNTIME_DIR": runtime})
    try:
        return subprocess.call(["dbus-run-session", "--", sys.executable] + argv, env=env,
                               stdout=sys.stderr, pass_fds=(out,))
    finally:
        shutil.rmtree(runtime, ignore_errors=True)


def app_of_test(usage):
    """A test script's start: once inside its own session, the app's program from its command
    line (which unittest then no longer sees); the usage and an exit when it names none."""
    status = in_own_session(sys.argv)
    if status is not None:
        sys.exit(status)
    if len(sys.argv) < 2:
        sys.exit(usage)
    return sys.argv.pop(1)


def wait_for(what, probe, timeout):
    """The first true answer of probe, asked again until timeout seconds have gone by."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            answer = probe()
            if answer:
                return answer
        except Exception as error:  # a tree that changes under the reader is asked again
            last_error = error
        if time.monotonic() >= deadline:
            raise ReaderError("timed out waiting for %s%s" % (
                what, " (last error: %s)" % last_error if last_error else ""))
        time.sleep(POLL_SECONDS)


class App:
    """The app under a reader: a virtual screen, the accessibility bus, the app itself."""

    def __init__(self, app, app_args=(), data_dir=None, timeout=30):
        if not os.environ.get(SESSION_MARK):
            raise ReaderError("App needs the session of reader.py (run it through main())")
        quiet_library_warnings()
        self.timeout = timeout
        self._owned_dir = None
        if data_dir is None:
            data_dir = self._owned_dir = tempfile.mkdtemp(prefix="qmv-reader-")
        self._processes = []
        try:
            display = self._start_screen()
            self._start_bus()
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                       XDG_CACHE_HOME=os.path.join(data_dir, "cache"))
            # On a real X screen, libxkbcommon-x11 hands strndup a bounded keymap name with no
            # end mark, which the sanitizers' strict string checks take for an overflow.
            if "ASAN_OPTIONS" in env:
                env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace(
                    "strict_string_checks=1", "strict_string_checks=0")
            with open(os.path.join(data_dir, "app.log"), "w") as log:
                self.process = subprocess.Popen(
                    [app, "--data-dir", data_dir] + list(app_args), env=env,
                    stdout=subprocess.DEVNULL, stderr=log)
            self._processes.append(self.process)
            import pyatspi  # only now: it reaches the accessibility bus as it loads
            self._pyatspi = pyatspi
            self.events = []
            for kind in ANNOUNCEMENTS:
                pyatspi.Registry.registerEventListener(self._hear, kind)
            self.window = wait_for("the app's window on the accessibility bus",
                                   self._find_window, timeout)
        except Exception:
            self.close()
            raise

    def _start_screen(self):
        read_end, write_end = os.pipe()
        screen = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x900x24", "-nolisten",
             "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._processes.append(screen)
        os.close(write_end)
        with os.fdopen(read_end) as told:
            number = told.readline().strip()
        if not number:
            raise ReaderError("Xvfb did not start")
        return ":" + number

    def _start_bus(self):
        # The session starts the bus launcher itself (D-Bus activation) when first asked for it.
        def bus_named():
            return subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        wait_for("the accessibility bus", bus_named, self.timeout)
        # What a screen reader says as it starts: toolkits that ask then open their side.
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                        "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                        "string:org.a11y.Status", "string:IsEnabled", "variant:boolean:true"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)

    def _find_window(self):
        desktop = self._pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None or app.get_process_id() != self.process.pid:
                continue
            app.clear_cache()
            for window in app:
                if window is not None and window.getRoleName() in ("window", "frame"):
                    return window
        if self.process.poll() is not None:
            raise ReaderError("the app ended with %s" % self.process.returncode)
        return None

    def _hear(self, event):
        try:
            if event.host_application.get_process_id() != self.process.pid:
                return
            source = event.source
            child = event.any_data if hasattr(event.any_data, "getRoleName") else None
            self.events.append({"type": event.type, "source": source.name,
                                "role": source.getRoleName(),
                                "child": child.name if child else None,
                                "child_role": child.getRoleName() if child else None})
        except Exception:  # an element gone before its event is read says nothing more
            pass

    def _take_events(self):
        """Reads the events that have come, while what they tell of is still there to ask."""
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def heard(self, kind, where=None, timeout=None):
        """The first event of this kind (a prefix of its type) the app sent since it started."""
        def probe():
            self._take_events()
            return next((event for event in self.events if event["type"].startswith(kind)
                         and (where is None or where(event))), None)
        return wait_for("the event %s" % kind, probe, timeout or self.timeout)

    def close(self):
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self._processes = []
        if self._owned_dir:
            shutil.rmtree(self._owned_dir, ignore_errors=True)
            self._owned_dir = None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    # Reading

    def tree(self):
        """The window's elements as plain data, read fresh from the app."""
        self._take_events()
        self.window.clear_cache()
        return describe(self.window)

    def wait_for_element(self, name=None, role=None, timeout=None, where=None):
        """The first element (in reading order) with this name and role, once the app shows it."""
        def probe():
            return find(self.tree(), name=name, role=role, where=where)
        return wait_for("%s %r" % (role or "element", name), probe, timeout or self.timeout)

    def wait_until_gone(self, name=None, role=None, timeout=None):
        def probe():
            return find(self.tree(), name=name, role=role) is None
        wait_for("%s %r to go" % (role or "element", name), probe, timeout or self.timeout)

    # Acting

    def _live(self, element):
        """The live accessible at the path of an element of a tree read before."""
        self._take_events()
        self.window.clear_cache()
        node = self.window
        for index in element["path"]:
            node = node.getChildAtIndex(index)
        if node is None or node.name != element["name"]:
            raise ReaderError("element %r moved (%r stands there now)" % (
                element["name"], node.name if node is not None else None))
        return node

    def act(self, name, action, role=None):
        """Does the named action (as the app names it: Press, SetFocus, Scroll Down...)."""
        element = self.wait_for_element(name=name, role=role,
                                        where=lambda e: action in e["actions"])
        self.act_on(element, action)

    def act_on(self, element, action):
        """Does the action on an element of a tree read before, where it still stands."""
        node = self._live(element)
        actions = node.queryAction()
        for index in range(actions.nActions):
            if actions.getName(index) == action:
                if not actions.doAction(index):
                    raise ReaderError("%s on %r refused" % (action, element["name"]))
                return
        raise ReaderError("%r has no action %s" % (element["name"], action))

    def scroll_into_view(self, locate, timeout=None, action="Scroll Up"):
        """The element that locate(tree) finds, once it is in view: the list scrolled up (or with
        action "Scroll Down", down) a page at a time until it is."""
        def probe():
            tree = self.tree()
            element = locate(tree)
            if element is not None and in_view(element):
                return element
            scrolling = find(tree, where=lambda e: action in e["actions"])
            if scrolling is None:
                raise ReaderError("nothing to scroll")
            self.act_on(scrolling, action)
            return None
        return wait_for("an element in view", probe, timeout or self.timeout)

    def press(self, name, role=None):
        self.act(name, "Press", role)

    def set_text(self, name, text):
        element = self.wait_for_element(name=name, role=None,
                                        where=lambda e: "editable" in e["states"])
        if not self._live(element).queryEditableText().setTextContents(text):
            raise ReaderError("setting the text of %r refused" % name)


def describe(node, path=()):
    states = sorted(state.value_nick for state in node.getState().getStates())
    try:
        extents = node.queryComponent().getExtents(0)  # screen coordinates
        box = [extents.x, extents.y, extents.width, extents.height]
    except NotImplementedError:
        box = None
    try:
        action = node.queryAction()
        actions = [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        actions = []
    children = []
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            children.append(describe(child, path + (index,)))
    return {"role": node.getRoleName(), "name": node.name, "description": node.description,
            "states": states, "extents": box, "actions": actions, "path": list(path),
            "children": children}


def in_view(element):
    box = element["extents"]
    return box is not None and box[2] > 0 and box[3] > 0


def walk(tree):
    """Every element under the tree's root, in reading order."""
    for child in tree["children"]:
        yield child
        yield from walk(child)


def find(tree, name=None, role=None, where=None):
    for element in walk(tree):
        if name is not None and element["name"] != name:
            continue
        if role is not None and element["role"] != role:
            continue
        if where is not None and not where(element):
            continue
        return element
    return None


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True, help="the app's program")
    parser.add_argument("--data-dir", help="the phone's data folder (a new one by default)")
    parser.add_argument("--timeout", type=float, default=30, help="seconds any wait may take")
    parser.add_argument("commands", nargs="*", metavar="COMMAND",
                        help="dump | press NAME | focus NAME | set-text NAME TEXT | "
                             "wait NAME | wait-role ROLE | scroll-down NAME")
    options = parser.parse_args(argv[1:])
    out = os.fdopen(int(os.environ[SESSION_MARK]), "w")
    with App(options.app, data_dir=options.data_dir, timeout=options.timeout) as app:
        commands = list(options.commands) or ["dump"]
        while commands:
            command = commands.pop(0)
            if command == "dump":
                json.dump(app.tree(), out, ensure_ascii=False, indent=1)
                print(file=out)
            elif command == "press":
                app.press(commands.pop(0))
            elif command == "focus":
                app.act(commands.pop(0), "SetFocus")
            elif command == "scroll-down":
                app.act(commands.pop(0), "Scroll Down")
            elif command == "set-text":
                name = commands.pop(0)
                app.set_text(name, commands.pop(0))
            elif command == "wait":
                app.wait_for_element(name=commands.pop(0))
            elif command == "wait-role":
                app.wait_for_element(role=commands.pop(0))
            else:
                parser.error("unknown command %r" % command)
    out.close()
    return 0


if __name__ == "__main__":
    status = in_own_session(sys.argv)
    if status is not None:
        sys.exit(status)
    try:
        sys.exit(main(sys.argv))
    except ReaderError as error:
        print("reader: %s" % error, file=sys.stderr)
        sys.exit(1)
