#!/bin/bash
# The download as a user gets it: the build's zip holds exactly the exe these
# tests run, an English and a Japanese read-me that Notepad shows (UTF-8 with a byte order
# mark, CR LF) and the licence. Unpacked into a folder whose name has
# Japanese characters and a space, the clock starts from there, ends through
# its menu and leaves its settings file beside the exe.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/window_lib.sh
. "$here/window_lib.sh"

e2e_shots release-zip

zips=("$VESPER_BUILD_DIR"/dist/Vesperdial-*-win64.zip)
check "the build made one zip" test ${#zips[@]} -eq 1 -a -f "${zips[0]}"
zip=${zips[0]}

# zip_question QUESTION: answered from the zip by Python's zipfile.
zip_question() {
    python3 - "$zip" "$VESPER_EXE" "$1" <<'PY'
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
exe, question = sys.argv[2], sys.argv[3]
names = [i.filename for i in z.infolist()]
if question == "names":
    ok = names == ["Vesperdial.exe", "README-en.txt", "README-ja.txt", "LICENSE"]
elif question == "exe":
    ok = z.read("Vesperdial.exe") == open(exe, "rb").read()
elif question == "readme":
    data = z.read("README-ja.txt")
    text = data[3:].decode("utf-8")
    ok = (data.startswith(b"\xef\xbb\xbf") and b"\n" not in data.replace(b"\r\n", b"")
          and b"\r" not in data.replace(b"\r\n", b"") and data.endswith(b"\r\n")
          and all(w in text for w in ("Vesperdial.ini", "shell:startup", "インストール"))
          # how to start with Windows, and to untick that before removing the folder
          and "「Windows の起動時に開く」にチェックを付けます" in text
          and "先に「設定」でチェックを外してください" in text)
elif question == "readme-en":
    data = z.read("README-en.txt")
    text = data[3:].decode("utf-8")
    ok = (data.startswith(b"\xef\xbb\xbf") and b"\n" not in data.replace(b"\r\n", b"")
          and data.endswith(b"\r\n")
          and all(w in text for w in ("Vesperdial.ini", "shell:startup", "lang=en", "lang=ja"))
          and '"Open when Windows starts"' in text
          # no Japanese: an English reader gets it all
          and not any(0x3000 <= ord(c) <= 0x9FFF or 0xFF00 <= ord(c) <= 0xFFEF for c in text))
elif question == "licence":
    data = z.read("LICENSE")
    ok = data.startswith(b"MIT License\r\n") and b"the Vesperdial project" in data
else:
    ok = False
if not ok:
    print(question, "fails; entries:", names)
sys.exit(0 if ok else 1)
PY
}
check "entries: Vesperdial.exe, README-en.txt, README-ja.txt, LICENSE" zip_question names
check "its exe is the one the tests run, byte for byte" zip_question exe
check "the read-me is UTF-8 with a byte order mark and CR LF, and names the settings file and shell:startup" \
    zip_question readme
check "the English read-me is UTF-8 with a byte order mark and CR LF, names the settings file, the language key and shell:startup, and has no Japanese" \
    zip_question readme-en
check "the licence is MIT" zip_question licence
# The size budget: a tiny clock stays a small download.
check "its exe is at most 1 MiB" test "$(stat -c %s "$VESPER_EXE")" -le 1048576

dir="$work/時計 テスト"
mkdir -p "$dir"
check "unpacks into a folder named with Japanese characters and a space" \
    python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$dir"
check "no settings file yet" test ! -e "$dir/Vesperdial.ini"
start_clock "$dir"
check "the clock starts from there" wait_for 60 clock_visible
check "at the default place" test "$(clock_position)" = "0 0"
sleep 1
shot 01-started
# The hub (image 51, 51) of the clock at (0, 0): drawn, so not keyed out.
check "X in its menu ends the program" menu_command 54 54 x
check "it ends" wait_for 15 app_ended
check "the settings file is written beside the exe" grep -q '^left=0' "$dir/Vesperdial.ini"
check "with every key" has_every_key "$dir/Vesperdial.ini"

finish
