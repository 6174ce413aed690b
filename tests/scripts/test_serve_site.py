"""scripts/serve-site against requests for what it must not give away."""

import http.client
import os
import pathlib
import re
import socket
import subprocess
import sys
import threading
import time

import pytest

SERVE_SITE = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "serve-site"


def start_server(site, *options):
    """The server on the site, and its port."""
    process = subprocess.Popen(
        [sys.executable, str(SERVE_SITE), "--port", "0", *options, str(site)],
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )
    port = int(re.search(r":(\d+)/", process.stdout.readline()).group(1))
    return process, port


def stop_server(process):
    process.terminate()
    _, errors = process.communicate(timeout=30)
    # A bad request is answered, never a traceback.
    assert errors == ""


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
    process, port = start_server(site)
    try:
        yield port
    finally:
        stop_server(process)


def get(port, path):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    connection.putrequest("GET", path, skip_accept_encoding=True)
    connection.endheaders()
    response = connection.getresponse()
    body = response.read()
    connection.close()
    return response.status, body, response.getheader("Content-type")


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
        # a surrogate's bytes, which no file name can hold
        ("/%ed%a0%80", 400, None),
        ("/plain/%ed%a0%80.txt", 400, None),
    ],
)
def test_serves_only_regular_files_in_the_site(server, path, status, body):
    got_status, got_body, _ = get(server, path)
    assert got_status == status
    if body is not None:
        assert got_body == body
    else:
        assert b"secret" not in got_body and b"data.txt" not in got_body


def test_a_name_swapped_for_an_outward_link_never_serves_outside(tmp_path):
    """A file of the site that another program keeps replacing with a link to
    a file outside: whenever the swap falls, what is served was checked as
    opened, so the outside file never goes out."""
    site = tmp_path / "site"
    site.mkdir()
    outside = tmp_path / "outside"
    outside.mkdir()
    (outside / "secret.txt").write_text("secret")
    inside = site / "swapped.txt"
    inside.write_text("inside")
    stop = threading.Event()

    def swap():
        regular = site / "regular.tmp"
        link = site / "link.tmp"
        while not stop.is_set():
            regular.write_text("inside")
            os.replace(regular, inside)
            link.unlink(missing_ok=True)
            link.symlink_to(outside / "secret.txt")
            os.replace(link, inside)

    process, port = start_server(site)
    swapper = threading.Thread(target=swap)
    swapper.start()
    try:
        served = {}
        for _ in range(3000):
            status, body, _ = get(port, "/swapped.txt")
            served[status, body] = served.get((status, body), 0) + 1
    finally:
        stop.set()
        swapper.join()
        stop_server(process)
    assert all(b"secret" not in body for _, body in served), served
    assert served.get((200, b"inside"), 0) > 0


def thread_count(process):
    status = pathlib.Path(f"/proc/{process.pid}/status").read_text()
    return int(re.search(r"^Threads:\s*(\d+)", status, re.MULTILINE).group(1))


def test_slow_clients_are_dropped_and_never_hold_more_than_the_threads(tmp_path):
    """Clients that send half a request and then nothing: at most --threads
    of them are served at once, each is dropped after --timeout, and a
    whole request is answered once they are gone."""
    (tmp_path / "index.html").write_text("page")
    process, port = start_server(tmp_path, "--timeout", "1", "--threads", "4")
    try:
        idle = []
        for _ in range(40):
            connection = socket.create_connection(("127.0.0.1", port), timeout=30)
            connection.sendall(b"GET / HT")
            idle.append(connection)
        time.sleep(0.5)
        # the main thread and four serving ones
        assert thread_count(process) <= 5
        started = time.monotonic()
        assert get(port, "/")[:2] == (200, b"page")
        # ten rounds of four dropped after a second each, at the most
        assert time.monotonic() - started < 25
        for connection in idle:
            assert connection.recv(1024) == b""
            connection.close()
    finally:
        stop_server(process)


@pytest.mark.parametrize(
    "path, kind",
    [
        ("/", "text/html"),
        ("/indexed/", "text/html"),
        ("/index.html", "text/html"),
        ("/plain/data.txt", "text/plain"),
    ],
)
def test_a_page_goes_out_with_its_type_a_folders_as_its_index(server, path, kind):
    """A folder's page is its index.html: a browser shows it, rather than
    downloading something untyped."""
    status, _, content_type = get(server, path)
    assert status == 200
    assert content_type == kind
