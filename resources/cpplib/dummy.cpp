/// dummy.cpp: force creation of static library in VsVelmo extension.
/// Feel free to remove this file when you add at least one 'real' cpp file.
void dummy_velmo_function () {
}

