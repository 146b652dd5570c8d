# The shared helpers live in velmo_e2e; pytest finds fixtures and hooks here.
from velmo_e2e import (init_workspace, initialized, pytest_runtest_makereport, scratch,  # noqa: F401
                       workspace)
