// The warning scripts/test once printed and passed with.
int planted_sign(int a, int b) {
    if (a > 0)
        if (b > 0)
            return 1;
        else
            return -1;
    return 0;
}
