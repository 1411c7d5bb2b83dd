Variables {X}
Terminals {a}
Equation: X = a
Reachability(4294967295)
