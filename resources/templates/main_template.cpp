/*
 * Connects solve to the standard streams or to files named by macros, choosing input and output
 * independently at compile time.
 */
#include <fstream>
#include <iostream>

void solve(std::istream& in, std::ostream& out);

int main() {
    using namespace std;
    ios_base::sync_with_stdio(false);
    cin.tie(0);
#ifdef VELMO_STDIN
    istream& in = cin;
#else
    ifstream in(VELMO_IN_FILE);
#endif
#ifdef VELMO_STDOUT
    ostream& out = cout;
#else
    ofstream out(VELMO_OUT_FILE);
#endif
    solve(in, out);
    return 0;
}
