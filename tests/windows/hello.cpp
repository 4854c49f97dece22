// The program the Authenticode test signs, alters and checks: any small Windows program will do.
int main() {
    return 0;
}
