"""What the packages' tests ask of a Debian package: making it with cpack from a build, its control
fields and control files, and lintian's verdict."""
import os
import subprocess


def make_package(out, name):
    """The package `name` that cpack makes from CORVEL_BUILD_DIR, in out (beside the build's other packages)."""
    build = os.environ["CORVEL_BUILD_DIR"]
    subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out],
                   check=True, stdout=subprocess.DEVNULL, timeout=600)
    made = [made for made in os.listdir(out) if made.startswith(f"{name}_") and made.endswith(".deb")]
    assert len(made) == 1, f"cpack made {os.listdir(out)}"
    return os.path.join(out, made[0])


def package_field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], check=True, capture_output=True, text=True,
                          timeout=30).stdout.strip()


def package_depends(deb):
    """The names of the packages the package depends on."""
    return {part.split()[0] for part in package_field(deb, "Depends").split(", ")}


def package_entries(deb):
    """Each file and folder of the package as (path, mode, owner), the path without "./" or a last "/"."""
    listing = subprocess.run(["dpkg-deb", "-c", deb], check=True, capture_output=True, text=True, timeout=30).stdout
    for line in listing.splitlines():
        mode, owner, _size, _date, _time, path = line.split(None, 5)
        yield path.removeprefix("./").rstrip("/"), mode, owner


def control_members(deb):
    """The names of the package's control files: control, md5sums and its maintainer scripts."""
    archive = subprocess.run(["dpkg-deb", "--ctrl-tarfile", deb], check=True, capture_output=True, timeout=60).stdout
    names = subprocess.run(["tar", "-t"], input=archive, check=True, capture_output=True, timeout=60).stdout.decode()
    return {name.removeprefix("./") for name in names.split() if name not in ("./", ".")}


def lintian(deb):
    """lintian's exit status and what it said, failing on any error or warning."""
    result = subprocess.run(["lintian", "--fail-on", "error,warning", "--info", deb], capture_output=True, text=True,
                            timeout=600)
    return result.returncode, result.stdout + result.stderr
