"""scripts/serve-site against requests for what it must not give away."""

import http.client
import pathlib
import re
import subprocess
import sys

import pytest

SERVE_SITE = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "serve-site"


@pytest.fixture(scope="module")
def server(tmp_path_factory):
    """A site with a page, a folder with and one without an index, links
    within the site and out of it; the server's port."""
    site = tmp_path_factory.mktemp("site")
    (site / "index.html").write_text("page")
    (site / "indexed").mkdir()
    (site / "indexed" / "index.html").write_text("folder page")
    (site / "plain").mkdir()
    (site / "plain" / "data.txt").write_text("data")
    outside = tmp_path_factory.mktemp("outside")
    (outside / "secret.txt").write_text("secret")
    (site / "inward").symlink_to("index.html")
    (site / "outward").symlink_to(outside / "secret.txt")
    (site / "outward-folder").symlink_to(outside)
    process = subprocess.Popen(
        [sys.executable, str(SERVE_SITE), "--port", "0", str(site)],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )
    try:
        port = int(re.search(r":(\d+)/", process.stdout.readline()).group(1))
        yield port
    finally:
        process.terminate()
        _, errors = process.communicate(timeout=30)
        # A bad request is answered, never a traceback.
        assert errors == ""


def get(port, path):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    connection.putrequest("GET", path, skip_accept_encoding=True)
    connection.endheaders()
    response = connection.getresponse()
    body = response.read()
    connection.close()
    return response.status, body


@pytest.mark.parametrize(
    "path, status, body",
    [
        ("/", 200, b"page"),
        ("/index.html", 200, b"page"),
        ("/indexed/", 200, b"folder page"),
        ("/inward", 200, b"page"),
        ("/plain/data.txt", 200, b"data"),
        # no listing of a folder without an index
        ("/plain/", 404, None),
        ("/plain", 404, None),
        # nothing a link reaches outside the site
        ("/outward", 404, None),
        ("/outward-folder/secret.txt", 404, None),
        ("/outward-folder/", 404, None),
        ("/../../../../etc/passwd", 404, None),
        ("/missing.html", 404, None),
        # names no file can have
        ("/%00", 400, None),
        ("/plain/%00data.txt", 400, None),
    ],
)
def test_serves_only_regular_files_in_the_site(server, path, status, body):
    got_status, got_body = get(server, path)
    assert got_status == status
    if body is not None:
        assert got_body == body
    else:
        assert b"secret" not in got_body and b"data.txt" not in got_body
