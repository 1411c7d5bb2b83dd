(declare-const x String)
(frobnicate x)
(assert (= x "a"))
(check-sat)
