(declare-fun a_very_long_name_of_a_string_constant_that_goes_on_and_on_for_a_while () String)
(assert (= a_very_long_name_of_a_string_constant_that_goes_on_and_on_for_a_while "z"))
(check-sat)
(get-model)
