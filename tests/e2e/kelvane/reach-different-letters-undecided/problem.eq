Variables {X}
Terminals {abc}
Equation: ab = ac
Reachability(3)
