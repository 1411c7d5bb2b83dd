Variables {X}
Terminals {a}
Equation: X = a
Reachability(2147483647)
