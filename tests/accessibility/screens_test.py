#!/usr/bin/python3
"""Every screen a parent meets, as a screen reader meets it, in each language form: the login
screen, the welcome alert, the practice's broadcasts, the promotion, the list, a conversation with
answer rows and its question, and the signature screen. On each, every control has a role and a
name in the form the preference chose, and none is out of a reader's reach.

    screens_test.py APP
"""

import json
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reader  # noqa: E402
from after_sign_in import reach_the_list  # noqa: E402
from backend import Backend  # noqa: E402

APP = None
WAIT_SECONDS = 60
PARENT = 501
# What a finger can use: each must say what it is and what it is called.
CONTROL_ROLES = {"push button", "text", "password text", "check box", "list item", "image"}
# Roles that tell a reader nothing of what an element is.
NO_ROLE = {"unknown", "invalid", "filler", "redundant object"}
# Where the signature screen takes the phone to be; without one it waits, then leaves.
POSITION = "41.88,-87.63"

# The names each form gives the controls that carry words of their own.
FORMS = {
    "english": {
        "back": "< Back", "signature back": "< Back", "field": "Text message", "send": "Send",
        "close": "Close", "apps": "More apps", "confirm": "Confirm", "question": ["NO", "Yes"],
        "signature row": "Therapy Today / Send Signature",
        "signed row": "Therapy Today / Signed ✓", "sign again": "YES",
    },
    "spanish": {
        "back": "< Atrás", "signature back": "< Atrás", "field": "Mensaje de texto",
        "send": "Enviar", "close": "Cerrar", "apps": "Más aplicaciones", "confirm": "Aceptar",
        "question": ["NO", "Sí"], "signature row": "Terapia Hoy / Enviar Firma",
        "signed row": "Terapia Hoy / Firmada ✓", "sign again": "Sí",
    },
    "both": {
        "back": "< Back", "signature back": "< Back/Atrás",
        "field": "Text message/Mensaje de texto", "send": "Send/Enviar", "close": "Close/Cerrar",
        "apps": "More apps/Más aplicaciones", "confirm": "Confirm/Aceptar",
        "question": ["NO", "Yes/Sí"],
        "signature row": "Therapy Today / Terapia Hoy - Send Signature / Enviar Firma",
        "signed row": "Therapy Today / Terapia Hoy - Signed / Firmada ✓", "sign again": "YES/Sí",
    },
}


def phone_in(form):
    """A new phone whose profile already holds the language preference: any value but "english"
    and "spanish" shows both."""
    data_dir = tempfile.mkdtemp(prefix="qmv-reader-%s-" % form)
    os.makedirs(os.path.join(data_dir, "documents"))
    with open(os.path.join(data_dir, "documents", "gameData.txt"), "w") as profile:
        json.dump({"langPreference": form}, profile)
    return data_dir


def out_of_reach(tree):
    """Controls without a role or a name, and controls a reader could not act on: outside the
    window and in no list that scrolls them into view."""
    window = tree["extents"]
    faults = []

    def visit(element, scrolls):
        box = element["extents"]
        label = (element["role"], element["name"], element["path"])
        if element["role"] in NO_ROLE:
            faults.append(("no role",) + label)
        if element["role"] in CONTROL_ROLES or element["actions"]:
            if element["role"] not in CONTROL_ROLES | {"list", "alert", "progress bar"}:
                faults.append(("acts without a control's role",) + label)
            # A list is read by its rows, each named.
            if not element["name"].strip() and element["role"] != "list":
                faults.append(("no name",) + label)
            in_view = box and box[2] > 0 and box[3] > 0 and window and (
                box[0] >= window[0] and box[1] >= window[1]
                and box[0] + box[2] <= window[0] + window[2]
                and box[1] + box[3] <= window[1] + window[3])
            if not in_view and not scrolls:
                faults.append(("out of reach",) + label)
        inside = scrolls or "Scroll Up" in element["actions"]
        for child in element["children"]:
            visit(child, inside)
    for child in tree["children"]:
        visit(child, False)
    return faults


class ScreensTest(unittest.TestCase):
    def check(self, app, names, screen, wanted):
        """The screen's tree: every control reachable and named, the named ones as the form says."""
        tree = app.tree()
        self.assertEqual(out_of_reach(tree), [], screen)
        for key in wanted:
            self.assertIsNotNone(reader.find(tree, name=names[key]),
                                 "%s: no %r among %s" % (screen, names[key], [
                                     (e["role"], e["name"]) for e in reader.walk(tree)]))
        return tree

    def test_every_screen_in_every_language_form(self):
        backend = Backend()
        for form, names in FORMS.items():
            with self.subTest(form=form):
                backend.fresh_broadcast(PARENT, form)
                backend.fresh_reminder(PARENT, 12, "Friday 5:15 PM", form)
                data_dir = phone_in(form)
                self.addCleanup(shutil.rmtree, data_dir, True)
                app = reader.App(APP, app_args=["--position", POSITION], data_dir=data_dir,
                                 timeout=WAIT_SECONDS)
                self.addCleanup(app.close)
                app.wait_for_element(name="username")
                self.check(app, names, "login", [])
                app.set_text("username", "ana.pena")
                app.set_text("password", "demo1234")
                app.press("Log In")

                met = {}

                def meet(what, tree):
                    met[what] = out_of_reach(tree)
                passed = reach_the_list(app, names["back"], names["close"], meet)
                # A press that meets the broadcasts coming up over the list leaves the
                # promotion open to be closed again on the way back.
                self.assertEqual(set(passed), {"Drovik", "Welcome!", "broadcasts"}, passed)
                self.assertEqual(met, {what: [] for what in passed})
                # The signature row tells a visit signed today (an earlier test may have signed
                # it), and then asks before a second signing.
                signed = reader.find(app.tree(), name=names["signed row"]) is not None
                self.check(app, names, "the list",
                           ["apps", "signed row" if signed else "signature row"])

                row = app.wait_for_element(role="list item", where=lambda e: e["name"].startswith(
                    "Lucía Ramírez, "))
                app.act_on(row, "Press")
                app.wait_for_element(name=names["field"])
                self.check(app, names, "the conversation", ["back", "field", "send"])
                confirm = app.scroll_into_view(lambda tree: reader.find(
                    tree, role="push button",
                    where=lambda e: e["name"].startswith(names["confirm"] + ", ")
                    and reader.in_view(e)))
                app.act_on(confirm, "Press")
                question = app.wait_for_element(role="alert")
                self.assertEqual([b["name"] for b in question["children"]], names["question"])
                self.check(app, names, "the question", [])
                app.press("NO", role="push button")
                app.wait_until_gone(role="alert")

                app.press(names["back"], role="push button")
                app.press(names["signed row" if signed else "signature row"], role="list item")
                if signed:
                    app.wait_for_element(role="alert")
                    app.press(names["sign again"], role="push button")
                app.wait_for_element(role="image", where=lambda e: e["name"].startswith(
                    ("Signature box", "Cuadro de firma")))
                self.check(app, names, "the signature screen", ["signature back"])
                app.close()


if __name__ == "__main__":
    APP = reader.app_of_test(__doc__)
    unittest.main()
