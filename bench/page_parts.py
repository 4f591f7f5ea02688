"""What bench's page generators and runners share: the problem lines in the
forms the status CGI writes them, the names read back from a page, and how
the typical and the hostile pages are made and counted as served.

The scripts import it from their own folder, which Python puts first on
sys.path for the script it runs, whatever the working directory.
"""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# The largest page the fetch accepts.
PAGE_LIMIT = 3510720
# make_page.py's options for the largest page of a busy day: the postfield
# form, five services a host, one host in ten DOWN.
TYPICAL_PAGE = ("--target-bytes", str(PAGE_LIMIT), "--services", "5", "--down", "0.1", "--form", "postfield")
# The status tokens the report looks for, in lower case.
TOKENS = ("wrn", "cri", "unk", "dwn", "unr")
# A row's text from the token to the host's value, as the status CGI writes it.
CORE = "<go href='statuswml.cgi' method='post'><postfield name='host' value='"


def postfield(name, value):
    return f"<postfield name='{name}' value='{value}'/>"


def host_anchor(token, host, shown, after=""):
    """A host's problem (DWN, UNR) on a line of its own: the host postfield is
    the last "'/>" of the line, so the host field is exactly the host's name."""
    return (f"<anchor>{token} <go href='statuswml.cgi?style=hostinfo' method='post'>"
            f"{postfield('host', host)}</go>{shown}</anchor>{after}<br/>\n")


def service_anchor(token, host, service, shown, after="", extra=""):
    """A service's problem on a line of its own, its names in postfield
    elements (read when newcgi is "true"): the host's directly followed by
    the service's, then extra."""
    return (f"<anchor>{token} <go href='statuswml.cgi?style=serviceinfo' method='post'>"
            f"{postfield('host', host)}{postfield('service', service)}{extra}</go>{shown}</anchor>{after}<br/>\n")


def cell_line(token, host, service, shown=None):
    """A service's problem in the table-cell form: the host postfield followed
    by one more postfield, and the service in the extinfo cell, its CLASS
    value being what is read; shown (default the service) is the link's text."""
    link_service = service.replace(" ", "+")
    return (f"{postfield('host', host)}{postfield('type', '2')}<TD ALIGN=LEFT valign=center CLASS='{service}'>"
            f"<A HREF='extinfo.cgi?type=2&host={host}&service={link_service}'>"
            f"{service if shown is None else shown}</A></TD><TD>{token}</TD>\n")


def cgi_row(token, host, service=None):
    """A problem as the status CGI writes it in rows, without a line end: the
    token in the first cell, the names in postfield elements and the last cell."""
    title = host if service is None else service
    service_part = "" if service is None else postfield("service", service)
    names = host if service is None else f"{host}/{service}"
    return (f"<tr><td><anchor title='{title}'>{token}{CORE}{host}'/>{service_part}</go></anchor></td>"
            f"<td>{names}</td></tr>")


def postfield_values(text, name):
    """The values of the postfield elements of that name in text, in order."""
    return re.findall(r"<postfield name='%s' value='([^']*)'/>" % re.escape(name), text)


def typical_page():
    """The generator and its options for the largest typical page."""
    return ["make_page.py", *TYPICAL_PAGE, "--seed", "1"]


def hostile_page(shape):
    """The generator and its options for one of make_hostile_page.py's shapes."""
    return ["make_hostile_page.py", "--shape", shape]


def write_page(path, generator, python=sys.executable):
    """Writes the page generator (typical_page(), hostile_page()) makes to
    path; returns the generator's summary ("bytes=... hosts=...")."""
    script, *options = generator
    made = subprocess.run([python, os.path.join(HERE, script), *options, "-o", path],
                          capture_output=True, text=True, check=True)
    return made.stderr.strip().removeprefix(script.removesuffix(".py") + ": ")


def pages_served(bed):
    """Answers the test bed has sent whole: lines of lighttpd's access log,
    which is written once an answer is complete (the bed's request log has
    its line as soon as the CGI starts)."""
    try:
        with open(os.path.join(bed.dir, "access.log")) as f:
            return sum(1 for line in f if line.endswith("\n"))
    except OSError:
        return 0
