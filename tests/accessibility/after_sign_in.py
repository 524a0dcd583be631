"""What comes up over a parent's list after a first sign-in, passed as a reader passes it: the
welcome alert (its OK), the practice's broadcasts (a view with Back of its own) and the day's
promotion (its Close). They come in whatever order the backend's answers take."""

import reader


def lucia_row(element):
    return element["role"] == "list item" and element["name"].startswith("Lucía Ramírez, ")


def reach_the_list(app, back="< Back", close="Close", meet=None):
    """Closes each thing that covers the list by its own button, calling meet(what, tree) first
    (what: the alert's name, or "broadcasts"), until Lucía's row is there, nothing covers it and
    nothing is busy. Returns what it passed, in order."""
    passed = []

    def step():
        tree = app.tree()
        alert = reader.find(tree, role="alert")
        if alert is not None:
            wanted = close if alert["name"] == "Drovik" else "OK"
            button = reader.find(alert, name=wanted, role="push button")
            if button is None:
                raise AssertionError("%r has no %r: %s" % (
                    alert["name"], wanted, [c["name"] for c in reader.walk(alert)]))
            if meet:
                meet(alert["name"], tree)
            app.act_on(button, "Press")
            passed.append(alert["name"])
            # The promotion slides away and is still there until it is out of sight.
            app.wait_until_gone(name=alert["name"], role="alert")
            return None
        back_button = reader.find(tree, name=back, role="push button")
        if back_button is not None and reader.find(tree, where=lucia_row) is None:
            if meet:
                meet("broadcasts", tree)
            app.act_on(back_button, "Press")
            passed.append("broadcasts")
            return None
        # The broadcast check and the unread counts hold the busy indicator while they run.
        if reader.find(tree, role="progress bar") is not None:
            return None
        return reader.find(tree, where=lucia_row)
    reader.wait_for("the list, uncovered", step, app.timeout)
    return passed
