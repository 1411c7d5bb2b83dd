(assert (= "ab" (str.++ "a" "b")))
(check-sat)
(get-model)
