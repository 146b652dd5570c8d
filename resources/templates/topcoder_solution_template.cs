using System;
using System.Linq;
using System.IO;
using System.Collections.Generic;

// Powered by velmo (code generator, tester, and library code inliner)

