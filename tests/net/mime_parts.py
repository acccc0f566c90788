# Splits a stored mail message with Python's own MIME parser, for the mail
# tests: writes each leaf part's decoded bytes to OUT/N.bin and a line
# "N<TAB>content type<TAB>file name or -<TAB>transfer encoding" to OUT/parts.
import email
import email.policy
import os
import sys

with open(sys.argv[1], "rb") as f:
    message = email.message_from_binary_file(f, policy=email.policy.compat32)
out = sys.argv[2]
lines = []
for n, part in enumerate(p for p in message.walk() if not p.is_multipart()):
    with open(os.path.join(out, "%d.bin" % n), "wb") as f:
        f.write(part.get_payload(decode=True) or b"")
    lines.append("%d\t%s\t%s\t%s\n" % (n, part.get_content_type(), part.get_filename() or "-",
                                       part.get("Content-Transfer-Encoding", "-")))
with open(os.path.join(out, "parts"), "w") as f:
    f.write("".join(lines))
