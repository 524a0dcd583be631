#!/usr/bin/python3
"""The login screen as a screen reader meets it: the real app on the local backend, read and
driven through the accessibility bus alone.

    login_screen_test.py APP
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reader  # noqa: E402

APP = None
# What a finger can use: each must say what it is.
CONTROL_ROLES = {"push button", "text", "password text", "check box", "list item"}
# A sign-in's answers, the hand-off and the list's first rows all come from the backend.
WAIT_SECONDS = 60

INVALID_SIGN_IN = {
    "English": "username and/or password is invalid",
    "Español": "el usuario y/o la contraseña no son válidos",
}


def unnamed_controls(tree):
    return [(element["role"], element["path"]) for element in reader.walk(tree)
            if element["role"] in CONTROL_ROLES and not element["name"].strip()]


def roles_and_names(tree):
    return [(element["role"], element["name"]) for element in reader.walk(tree)]


class LoginScreenTest(unittest.TestCase):
    def start(self):
        app = reader.App(APP, timeout=WAIT_SECONDS)
        self.addCleanup(app.close)
        return app

    def choose_language(self, app, language):
        """A new phone asks for the language first, in an alert that takes the screen."""
        alert = app.wait_for_element(name="Language/Idioma", role="alert")
        self.assertEqual([(b["role"], b["name"]) for b in alert["children"]],
                         [("push button", "English"), ("push button", "Español")])
        app.press(language, role="push button")
        app.wait_until_gone(name="Language/Idioma", role="alert")
        # The text size follows, asked in the language chosen.
        size = "Text size" if language == "English" else "Tamaño del texto"
        app.wait_for_element(name=size, role="alert")
        app.press("100 %", role="push button")
        app.wait_until_gone(name=size, role="alert")

    def test_every_control_has_a_role_and_a_name_in_english_and_in_spanish(self):
        for language in ("English", "Español"):
            with self.subTest(language=language):
                app = self.start()
                self.choose_language(app, language)
                tree = app.tree()
                self.assertEqual(unnamed_controls(tree), [])
                shown = roles_and_names(tree)
                # Top to bottom: the fields, the line under them, the button, the apps button.
                fields = [entry for entry in shown if entry[0] in ("text", "password text")]
                self.assertEqual(fields, [("text", "username"), ("password text", "password")])
                log_in = reader.find(tree, name="Log In", role="push button")
                self.assertIsNotNone(log_in, shown)
                self.assertNotIn("enabled", log_in["states"],
                                 "Log In says it is disabled while the fields are empty")
                self.assertGreater(log_in["extents"][2], 0)

                app.set_text("username", "ana.pena")
                app.set_text("password", "not-her-password")
                app.wait_for_element(name="Log In", where=lambda e: "enabled" in e["states"])
                app.press("Log In")
                error = app.wait_for_element(
                    role="label", where=lambda e: INVALID_SIGN_IN[language] in e["name"])
                self.assertTrue(error["name"].startswith("ERROR:"))
                self.assertEqual(unnamed_controls(app.tree()), [])
                app.close()

    def test_a_parent_signs_in_by_accessible_actions_alone(self):
        app = self.start()
        self.choose_language(app, "English")
        app.set_text("username", "ana.pena")
        app.set_text("password", "demo1234")
        app.press("Log In")
        listed = app.wait_for_element(role="list",
                                      where=lambda e: any(c["role"] == "list item"
                                                          for c in e["children"]))
        rows = [row["name"] for row in listed["children"] if row["role"] == "list item"]
        # Her child's therapist, with the answers waiting for her and the messages she has not
        # read yet.
        self.assertTrue(any(name.startswith("Lucía Ramírez, ")
                            and (name.endswith(" unread") or name.endswith(" to answer"))
                            and name.split(", ")[-1].split()[0].isdigit() for name in rows), rows)
        self.assertTrue(all(name for name in rows), rows)
        # The pieces without text of their own (the apps button, the panel's close button) too.
        self.assertEqual(unnamed_controls(app.tree()), [])

        # What a reader heard on the way: the focus going to each field as its text was set,
        # Log In becoming enabled, the busy indicator, the list, and the app icon's badge in the
        # window's name.
        for field in ("username", "password"):
            app.heard("focus:", lambda e, field=field: e["source"] == field)
        app.heard("object:state-changed:enabled", lambda e: e["source"] == "Log In")
        app.heard("object:children-changed:add", lambda e: e["child_role"] == "progress bar")
        app.heard("object:children-changed:add", lambda e: (e["child"] or "").startswith(
            "Lucía Ramírez, "))
        app.heard("object:property-change:accessible-name",
                  lambda e: e["role"] == "frame" and "(" in e["source"])


if __name__ == "__main__":
    APP = reader.app_of_test(__doc__)
    unittest.main()
