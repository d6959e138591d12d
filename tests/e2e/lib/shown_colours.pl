#!/usr/bin/perl
# Writes a capture of `tmux capture-pane -p -e` as the cells show: where a
# cell is in reverse video, with its colours swapped and without the
# reverse, so that its foreground and background read as what the user
# sees. Each colour goes out as a sequence of its own, in the form the
# capture names it with (a colour code, 38;5/48;5, 38;2/48;2), whenever what
# a cell shows changes; every other byte is left as it was.
# Usage: shown_colours.pl < CAPTURE
use strict;
use warnings;

my %pen = (fore => '39', back => '49', reverse => 0);
my %shown = (fore => '39', back => '49');

# The colour of one part as the other part names it: 31 and 41, 91 and 101,
# 38;5;n and 48;5;n, 39 and 49.
sub as_other {
    my $colour = shift;
    return $1 eq '3' ? "4$2" : "3$2" if $colour =~ /^([34])([0-9]|8;.*)$/;
    return $colour - 90 + 100 if $colour =~ /^9[0-7]$/;
    return $colour - 100 + 90 if $colour =~ /^10[0-7]$/;
    return $colour;
}

sub apply_sgr {
    my @p = $_[0] eq '' ? (0) : map { $_ eq '' ? 0 : $_ } split /;/, $_[0], -1;
    while (@p) {
        my $c = shift @p;
        if ($c == 0) { %pen = (fore => '39', back => '49', reverse => 0) }
        elsif ($c == 7)  { $pen{reverse} = 1 }
        elsif ($c == 27) { $pen{reverse} = 0 }
        elsif (($c >= 30 && $c <= 37) || ($c >= 90 && $c <= 97) || $c == 39) { $pen{fore} = $c }
        elsif (($c >= 40 && $c <= 47) || ($c >= 100 && $c <= 107) || $c == 49) { $pen{back} = $c }
        elsif ($c == 38 || $c == 48) {
            my $kind = shift(@p) // 0;
            my @rest = $kind == 5 ? (shift(@p) // 0) : $kind == 2 ? map { shift(@p) // 0 } 1 .. 3 : ();
            $pen{$c == 38 ? 'fore' : 'back'} = join ';', $c, $kind, @rest;
        }
    }
}

sub shown_changes {
    my ($fore, $back) = $pen{reverse} ? (as_other($pen{back}), as_other($pen{fore}))
                                      : ($pen{fore}, $pen{back});
    my $out = '';
    $out .= "\e[${fore}m" if $fore ne $shown{fore};
    $out .= "\e[${back}m" if $back ne $shown{back};
    @shown{qw(fore back)} = ($fore, $back);
    return $out;
}

while (my $line = <STDIN>) {
    my $out = '';
    while (length $line) {
        if ($line =~ s/^\e\[([0-9;]*)m//) {
            my $sgr = $1;
            apply_sgr($sgr);
            # Attributes other than reverse video go out as they came.
            my @others = grep { /^(1|22|[2-6]|2[2-5])$/ } split /;/, $sgr;
            $out .= "\e[" . join(';', @others) . "m" if @others;
        } else {
            $out .= shown_changes() . substr($line, 0, 1, '');
        }
    }
    print $out;
}
