#!/usr/bin/env python3
# The game server of the guide's remote-call example (script-api.md,
# "DWREngine"): it serves the pages of docs/examples/res/game and answers
# the calls "Scores.submit(name, points)" under /dwr.
#
#     python3 docs/examples/server/scores.py 8080
#
# prints "serving on 8080" and serves until stopped (port 0: any free port).
import http.server
import os
import sys
import urllib.parse

PAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res", "game")
scores = {}


def reply(body):
    # One batch of calls in, one script out: it must hold "//#DWR" and
    # answer each call with _remoteHandleCallback(batchId, callId, value),
    # or _remoteHandleException(batchId, callId, {name, message}).
    fields = dict(line.split("=", 1) for line in body.split("\n") if "=" in line)
    lines = ["//#DWR-INSERT", "//#DWR-REPLY"]
    batch = fields["batchId"].strip()
    for call in range(int(fields["callCount"])):
        c = "c%d-" % call
        if fields[c + "methodName"].strip() != "submit":
            error = "{name: 'NoSuchMethod', message: 'no such method'}"
            lines.append("dwr.engine._remoteHandleException('%s', '%d', %s);" % (batch, call, error))
            continue
        # Parameters come as "string:..." (URL-encoded) and "number:...".
        name = urllib.parse.unquote(fields[c + "param0"].strip().split(":", 1)[1])
        points = int(fields[c + "param1"].strip().split(":", 1)[1])
        scores[name] = max(points, scores.get(name, 0))
        rank = 1 + sum(1 for p in scores.values() if p > scores[name])
        lines.append("dwr.engine._remoteHandleCallback('%s', '%d', {rank: %d, players: %d});"
                     % (batch, call, rank, len(scores)))
    return "\r\n".join(lines) + "\r\n"


class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self, status, text, kind):
        data = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        path = os.path.join(PAGES, os.path.basename(self.path))
        if not os.path.isfile(path):
            self.answer(404, "not found", "text/plain")
            return
        with open(path, encoding="utf-8") as page:
            self.answer(200, page.read(), "text/plain")

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode("utf-8")
        if not self.path.startswith("/dwr/call/plaincall/"):
            self.answer(404, "not found", "text/plain")
            return
        self.answer(200, reply(body), "text/javascript")

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    server = http.server.HTTPServer(("127.0.0.1", int(sys.argv[1]) if len(sys.argv) > 1 else 8080), Handler)
    print("serving on %d" % server.server_address[1], flush=True)
    server.serve_forever()
