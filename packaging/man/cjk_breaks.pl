#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# Copies a manual page, letting lines break after every Chinese character: Chinese has no
# spaces between words, and groff 1.22 (Debian 12) breaks lines only at spaces, so a Chinese
# paragraph would otherwise run past the right margin with "can't break line" warnings.
# A zero-width break point (\:) goes after each ideograph and each full-width punctuation mark
# in running text. Request and macro lines are left as they are, and so is the NAME line,
# which mandb reads for whatis.
#
# Usage: cjk_breaks.pl IN OUT
use utf8;
use strict;
use warnings;

die "usage: $0 IN OUT\n" unless @ARGV == 2;
my ($in_path, $out_path) = @ARGV;
open(my $in, '<:encoding(UTF-8)', $in_path) or die "$in_path: $!\n";
open(my $out, '>:encoding(UTF-8)', $out_path) or die "$out_path: $!\n";
select $out;

my $in_name = 0;
while (my $line = <$in>) {
    if ($line =~ /^[.']/) {
        $in_name = $line =~ /^\.SH\s+(名称|NAME)\s*$/;
        print $line;
        next;
    }
    if ($in_name) {
        print $line;
        next;
    }
    # CJK punctuation, ideographs and full-width forms; never before the line's end.
    $line =~ s/([\x{3000}-\x{303F}\x{4E00}-\x{9FFF}\x{FF00}-\x{FFEF}])(?=[^\n])/$1\\:/g;
    print $line;
}
close($out) or die "$out_path: $!\n";
