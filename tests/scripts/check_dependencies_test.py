#!/usr/bin/python3
"""The folder dependency check: the source tree passes it, and small trees with one include
each against (or along) the direction fail (or pass) as they should.

    check_dependencies_test.py <check-dependencies script> <source root>
"""
import os
import subprocess
import sys
import tempfile

# (file, one line of it, whether the check must fail)
CASES = [
    ("Classes/scene/MenuController.h", '#include "menus/SettingsMenu.h"', True),
    ("Classes/scene/MenuController.cpp", '#include "wifi/SSIDLayer.h"', True),
    ("Classes/scene/MainScene.cpp", '#include "../menus/SettingsMenu.h"', True),
    ("Classes/scene/MainScene.cpp", "#include <wifi/SSIDLayer.h>", True),
    ("Classes/display/GridLayer.cpp", '#include "scene/MainScene.h"', True),
    ("Classes/core/AppState.h", '#  include "accessory/AccessoryDevice.h"', True),
    ("engine/2d/Node.cpp", '#include "core/AppState.h"', True),
    ("Classes/wifi/SSIDLayer.cpp", '#include "menus/AccountMenu.h"', True),
    ("Classes/menus/SettingsMenu.cpp", '#include "scene/MenuLayer.h"', False),
    ("Classes/menus/SettingsMenu.cpp", '#include "wifi/SSIDLayer.h"', False),
    ("Classes/scene/MenuLayer.cpp", '#include "ui/Button.h"', False),
    ("Classes/scene/MenuLayer.cpp", '#include "display/SceneServices.h"', False),
    ("Classes/scene/MenuLayer.cpp", "#include <rapidjson/document.h>", False),
    ("Classes/main.cpp", '#include "menus/MenuRegistration.h"', False),
    ("Classes/scene/MenuLayer.cpp", '// #include "menus/SettingsMenu.h" (a comment)', False),
]


def run(script, root):
    return subprocess.run([sys.executable, script, root], capture_output=True, text=True)


def main():
    script, source_root = sys.argv[1], sys.argv[2]
    failures = 0
    real = run(script, source_root)
    if real.returncode != 0:
        print("the source tree breaks the direction:\n" + real.stdout + real.stderr)
        failures += 1
    for path, line, must_fail in CASES:
        with tempfile.TemporaryDirectory() as root:
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            os.makedirs(os.path.join(root, "Classes"), exist_ok=True)
            with open(full, "w") as f:
                f.write("#pragma once\n" + line + "\n")
            result = run(script, root)
            failed = result.returncode == 1
            if failed != must_fail or (must_fail and path not in result.stdout):
                print("%s with %r: exit %d, expected %s\n%s%s" % (path, line, result.returncode,
                      "a failure" if must_fail else "a pass", result.stdout, result.stderr))
                failures += 1
    print("%d case(s) wrong" % failures if failures else "all cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
